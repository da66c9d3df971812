#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

/**
 * The folder a test writes its pictures to, or an empty string when nobody asked for them.
 * One variable asks every test: CORV_TEST_PICTURES=<folder>; each test program writes into
 * its own subfolder, named after the program, so that two programs never overwrite each
 * other's files.
 */
inline QString picturesFolder()
{
    const QString root = qEnvironmentVariable("CORV_TEST_PICTURES");
    if (root.isEmpty())
        return {};
    const QString folder = QDir(root).absoluteFilePath(QCoreApplication::applicationName());
    QDir().mkpath(folder);
    return folder;
}
