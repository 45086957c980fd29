/*
 * Writes the Discovery and Monitor lists as one UTF-8 CSV file that starts with a byte order mark.
 * Each list becomes a section: a title record, a headings record, then one record per row. The two
 * sections are joined by an extra CRLF. In the Monitor List the first column is written as status
 * text derived from its image.
 */
#include "list_export.h"

#include "codec/device_record.h"
#include "core/lists/csv_text.h"
#include "core/lists/list_texts.h"
#include "core/support/whole_file_save.h"

#include <functional>

namespace fenwick {
namespace {

using CellText = std::function<QString(const ListViewModel&, int row, int column)>;

QString ShownText(const ListViewModel& list, int row, int column) {
    return list.Text(row, column);
}

// The status column shows an image and no text: its meaning is written instead.
QString MonitorCellText(const ListViewModel& list, int row, int column) {
    return column == 0 ? MonitorStatusText(list.Image(row)) : list.Text(row, column);
}

// The cell function chooses what each cell holds, so one routine serves both lists.
QString Section(const QString& title, const ListViewModel& list, const CellText& cell) {
    QString text = CsvRecord({title});
    QStringList headings;
    for (const ListViewModel::Column& column : list.Columns()) {
        headings << column.heading;
    }
    text += CsvRecord(headings);
    // Each row writes one cell per column, empty ones included, so records line up with the
    // headings.
    const int columns = static_cast<int>(list.Columns().size());
    for (int row = 0; row < list.RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) {
            cells << cell(list, row, column);
        }
        text += CsvRecord(cells);
    }
    return text;
}

} // namespace

QString MonitorStatusText(int image) {
    // Any image other than the two known ones reads as unknown.
    switch (image) {
    case kStatusImageNone:
        return texts::kStatusAlive;
    case kStatusImageNotAlive:
        return texts::kStatusNotAlive;
    default:
        return texts::kStatusUnknown;
    }
}

QByteArray ListsCsv(const ListViewModel& discovery, const ListViewModel& monitor) {
    return kUtf8ByteOrderMark +
           (Section(texts::kDiscoveryListTitle, discovery, ShownText) + QStringLiteral("\r\n") +
            Section(texts::kMonitorListTitle, monitor, MonitorCellText))
               .toUtf8();
}

ListExport::ListExport(UserPrompts& prompts, MainLists& lists) : prompts_(prompts), lists_(lists) {}

bool ListExport::ExportLists() {
    const QString path = prompts_.SaveFileName(texts::kListsFileFilter, texts::kProposedListsName);
    // An empty path means the operator cancelled the dialog, and nothing is written.
    if (path.isEmpty()) {
        return false;
    }
    // The lists as they stand when the dialog closed; a failure has been told.
    return SaveWholeFile(path, ListsCsv(lists_.discovery, lists_.monitor), prompts_,
                         texts::kListsFileUnwritable);
}

} // namespace fenwick
