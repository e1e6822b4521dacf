// Files shared by the tests: the worked example and small file helpers.

#pragma once

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

namespace Kestrov::Testing {

// Two studies with their side markers, and the exact PGN they convert into.
inline const QByteArray WorkedExample = "[Event \"Study 1\"]\r\n[White \"Mate in 2\"]\r\n"
                                        "8/8/8/8/8/8/6k1/4K2R\r\n[Event \"Study 2\"]\r\n"
                                        "[Black \"Draw\"]\r\n8/8/8/8/8/8/5kq1/7K\r\n";
inline const QByteArray WorkedOutput = "[Event \"Study 1\"]\r\n[White \"White to move\"]\r\n"
                                       "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n"
                                       "[Event \"Study 2\"]\r\n[White \"Black to move\"]\r\n"
                                       "[FEN \"8/8/8/8/8/8/5kq1/7K b\"]\r\n*\r\n";

// Writes a whole file; the caller checks the result, so that a failure stops its test.
[[nodiscard]] inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every entry, hidden ones and links (even dangling ones) included, in code-unit order.
inline QStringList Entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace Kestrov::Testing
