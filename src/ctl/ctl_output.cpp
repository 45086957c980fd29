/*
 * Writes fenwickctl's output through C stdio, encoded with the local 8-bit encoding. Every write
 * is flushed at once, so output on the two streams appears in the order it was written.
 */
#include "ctl_output.h"

#include "codec/text_forms.h"

#include <QJsonDocument>
#include <cstdio>

namespace fenwick::ctl {
namespace {

// The size comes from the QByteArray rather than a terminator, so embedded zero bytes are written
// too.
void Write(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

QString Shown(QString text) {
    for (QChar& c : text) {
        if (IsControlCharacter(c.unicode())) {
            c = u' ';
        }
    }
    return text;
}

void Say(const QString& text) {
    Write(stderr, (QStringLiteral("fenwickctl: ") + Shown(text) + u'\n').toLocal8Bit());
}

void PrintError(const QString& text) {
    Write(stderr, text.toLocal8Bit());
}

void Print(const QString& text) {
    Write(stdout, text.toLocal8Bit());
}

void PrintJson(const QJsonObject& object) {
    Write(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void PrintJson(const QJsonArray& array) {
    Write(stdout, QJsonDocument(array).toJson(QJsonDocument::Indented));
}

} // namespace fenwick::ctl
