// Runs the window tests in one application object, as the offscreen platform allows one.
#include <QApplication>

int RunConfigDialogsTests(int argc, char** argv);
int RunFirmwareUpgradeDlgTests(int argc, char** argv);
int RunFleetUpgradeDlgTests(int argc, char** argv);
int RunIpAddressEditTests(int argc, char** argv);
int RunKestrelDlgTests(int argc, char** argv);
int RunMessageBoxPromptsTests(int argc, char** argv);
int RunMonitoringCommandsTests(int argc, char** argv);
int RunReportListTests(int argc, char** argv);
int RunTrapInfoDlgTests(int argc, char** argv);

int RunWindowRigTests(int argc, char** argv);

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Each run gives its failures; a sum of them as the exit status would wrap at 256 to a pass.
    bool failed = false;
    for (int (*run)(int, char**) :
         {RunConfigDialogsTests, RunFirmwareUpgradeDlgTests, RunFleetUpgradeDlgTests,
          RunIpAddressEditTests, RunKestrelDlgTests, RunMessageBoxPromptsTests,
          RunMonitoringCommandsTests, RunReportListTests, RunTrapInfoDlgTests, RunWindowRigTests}) {
        failed = run(argc, argv) != 0 || failed;
    }
    return failed ? 1 : 0;
}
