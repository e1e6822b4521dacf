// Kestrov — what the Qt tests share: the worked example as Qt bytes and small
// file helpers.

#pragma once

#include "worked_example.h"

#include <algorithm>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

namespace Kestrov::QtTesting {

// The worked example as Qt's bytes.
inline const QByteArray WorkedExample(Testing::WorkedExample.data(),
                                      qsizetype(Testing::WorkedExample.size()));
inline const QByteArray WorkedOutput(Testing::WorkedOutput.data(),
                                     qsizetype(Testing::WorkedOutput.size()));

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

} // namespace Kestrov::QtTesting
