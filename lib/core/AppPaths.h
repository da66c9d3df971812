#pragma once

#include <QString>

namespace corv {

/**
 * Where the programs find their files. A copied folder or the build tree keeps everything
 * beside the program; an installed program (bin/ under the install prefix) reads its
 * templates and help from <prefix>/share/corvimend and keeps the settings file and logs in
 * the user's configuration folder, since the program's own folder is not the user's to write.
 */

/** The folder of the running program. */
QString programDir();

/** The installed data folder that belongs to a program in `programDir`: the install layout's
    share folder reached from bin/ (so a relocated prefix works too). */
QString installedDataDir(const QString &programDir);

/** A data file (a template, the help) by its path relative to the data folder: the user's own
    copy in `userDataDir` when one is there (an installed program's user who changed a template),
    else beside the program when it is there, else in the installed data folder when it is there,
    else beside the program (so that a message names the usual place). */
QString dataFilePath(const QString &relative, const QString &programDir,
                     const QString &installedDataDir, const QString &userDataDir = {});
/** The same for the running program; the user's folder counts for an installed program only. */
QString dataFilePath(const QString &relative);

/** Where a changed data file is written: beside the program for a copied folder, the user's
    data folder for an installed one, whose data folder is not the user's to write. */
QString writableDataFilePath(const QString &relative, const QString &programDir,
                             const QString &userDataDir);
/** The same for the running program; the folder of the path is made when missing. */
QString writableDataFilePath(const QString &relative);

/** True for a program that was installed: it lies in the install layout's bin/ (the one of
    this build's prefix, or any bin/ with the data folder beside it), or its folder is not
    writable. Answered once per folder in a run. */
bool isInstalledProgram(const QString &programDir);

/** The folder of the settings file and the logs: the program's folder for a copied folder;
    `userConfigDir` for an installed program. */
QString settingsDir(const QString &programDir, const QString &userConfigDir);
/** The same for the running program; the user's folder is ~/.config/Corvimend (shared by
    both programs, beside database.conf). */
QString settingsDir();
/** ~/.config/Corvimend ($XDG_CONFIG_HOME/Corvimend; %APPDATA%/Corvimend on Windows). */
QString userConfigDir();
/** ~/.local/share/Corvimend ($XDG_DATA_HOME/Corvimend; %APPDATA%/Corvimend on Windows): the
    templates an installed program's user changed. */
QString userDataDir();
/** ~/.cache/Corvimend ($XDG_CACHE_HOME/Corvimend; %LOCALAPPDATA%/Corvimend on Windows). */
QString userCacheDir();

/** A copy of `file` and of the files named in `companions` (in the same folder) in
    `targetDir`, made or refreshed when the original is newer or of another size; returns the
    copy of `file`, or `file` itself when no copy can be made (a copy that fails leaves the
    earlier one whole). For files that the program writes beside (the help's search index)
    when they lie in a read-only folder. */
QString writableCopy(const QString &file, const QStringList &companions, const QString &targetDir);

} // namespace corv
