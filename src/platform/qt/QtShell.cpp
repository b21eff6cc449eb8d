/*
 * Carries out the player's desktop actions. Open sorts a target into one of four cases: an
 * address, an executable file, another existing path, or anything else. Addresses and paths go to
 * QDesktopServices, and executables go to Run, which starts a detached process in the program's
 * own folder. Login start-up uses one .desktop file per name in folder_. SetStartupEntry writes
 * that file, and StartupEntry reads it back through the X-Vezozadore-Program line rather than
 * Exec. The two screen-saver methods look for known screen-saver programs on the PATH, and
 * AddSaverDaemonMode rewrites ~/.xscreensaver through QSaveFile.
 */
#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include "app/ScreenSaverInstall.h"
#include "script/CommandLine.h"
#include "platform/qt/QtText.h"

namespace vz::qt {

namespace {
// The exact program text, kept beside Exec so reading it back needs no unquoting.
const char* kProgramKey = "X-Vezozadore-Program=";

bool LooksLikeAddress(const QString& t) {
    return t.contains("://") || t.startsWith("mailto:", Qt::CaseInsensitive) ||
           t.startsWith("www.", Qt::CaseInsensitive);
}
}  // namespace

QtShell::QtShell()
    : folder_((QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               "/autostart")
                  .toStdString()) {}

QtShell::QtShell(const std::string& autostartFolder) : folder_(autostartFolder) {}

void QtShell::Open(const std::string& target, const std::string& params) {
    // An empty target does nothing.
    QString t = FromCp1252(target);
    if (t.isEmpty()) return;
    if (LooksLikeAddress(t)) {
        QDesktopServices::openUrl(QUrl::fromUserInput(t));
        return;
    }
    QString path = t;
    path.replace('\\', '/');  // packages were written with Windows paths
    QFileInfo info(path);
    // An executable is started with params split into separate arguments by SplitCommandLine.
    // Other existing paths open in their default application. A path that does not exist falls to
    // fromUserInput, which may read it as a web address.
    if (info.isFile() && info.isExecutable()) {
        Run(ToCp1252(info.absoluteFilePath()), SplitCommandLine(params));
        return;
    }
    if (info.exists()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(t));
}

void QtShell::Run(const std::string& program, const std::vector<std::string>& args) {
    QString path = FromCp1252(program);
    path.replace('\\', '/');
    QStringList list;
    // The working directory is the folder holding the program.
    for (const std::string& a : args) list << FromCp1252(a);
    // Started directly: no command interpreter ever reads the arguments.
    QProcess::startDetached(path, list, QFileInfo(path).absolutePath());
}

bool QtShell::OpenScreenSaverSettings(const std::string& program) {
    // None of them takes a saver to preselect: the user picks it there.
    (void)program;
    struct Settings {
        const char* program;
        QStringList args;
    };
    const Settings known[] = {
        {"xscreensaver-settings", {}},
        {"xscreensaver-demo", {}},
        {"xfce4-screensaver-preferences", {}},
        {"mate-screensaver-preferences", {}},
        {"cinnamon-settings", {"screensaver"}},
        {"kcmshell6", {"kcm_screenlocker"}},
        {"kcmshell5", {"kcm_screenlocker"}},
    };
    // Programs are tried in list order. The first one found is started and its start result
    // returned, so a failed start does not fall through to later entries.
    for (const Settings& s : known) {
        QString found = QStandardPaths::findExecutable(s.program);
        if (found.isEmpty()) continue;
        return QProcess::startDetached(found, s.args);
    }
    return false;
}

bool QtShell::AddSaverDaemonMode(const std::string& program) {
    // Without xscreensaver on the PATH nothing is touched. A missing config counts as empty, but
    // one that exists and cannot be read aborts, so it is never overwritten.
    if (QStandardPaths::findExecutable("xscreensaver").isEmpty()) return false;
    QString path = QDir::homePath() + "/.xscreensaver";
    std::string config;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) return false;
        QByteArray bytes = in.readAll();
        config.assign(bytes.constData(), size_t(bytes.size()));
    }
    QString file = FromCp1252(program);
    file.replace('\\', '/');
    // The program path is made absolute and passed through ShellQuoted as UTF-8.
    // WithXScreenSaverMode then puts it into the config text under kSaverModeName.
    std::string command = ShellQuoted(QFileInfo(file).absoluteFilePath().toUtf8().toStdString());
    std::string text = WithXScreenSaverMode(config, kSaverModeName, command);
    // Written whole or not at all: the daemon rereads the file when it changes.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(text.data(), qint64(text.size()));
    return out.commit();
}

std::string QtShell::EntryPath(const std::string& name) const {
    std::string safe;
    // Anything but ASCII letters, digits, '-', '_', space and '.' becomes '_', and leading dots
    // are then dropped. So "../x" gives ".._x" and then "_x", and a name that is empty or all dots
    // becomes "vezozadore".
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == ' ' || c == '.';
        safe.push_back(ok ? char(c) : '_');
    }
    while (!safe.empty() && safe.front() == '.') safe.erase(safe.begin());
    if (safe.empty()) safe = "vezozadore";
    return folder_ + "/" + safe + ".desktop";
}

std::string DesktopExecLine(const std::string& utf8Program) {
    // Exec is quoted twice over: inside its double quotes " ` $ \ take a
    // backslash, and then the entry's string escaping doubles every
    // backslash. A field code mark % is doubled.
    std::string out = "\"";
    // Example: a"b becomes "a\\"b" with its outer quotes. A backslash becomes four backslashes,
    // and p% becomes p%%.
    for (char c : utf8Program) {
        if (c == '\\')
            out += "\\\\\\\\";
        else if (c == '"' || c == '`' || c == '$')
            out += std::string("\\\\") + c;
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    out += '"';
    return out;
}

std::optional<std::string> QtShell::StartupEntry(const std::string& name) {
    QFile file(QString::fromStdString(EntryPath(name)));
    // A missing or unreadable file means there is no entry.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    std::optional<std::string> program;
    bool hidden = false;
    while (!in.atEnd()) {
        QString line = in.readLine();
        // The last program line wins. Hidden=true anywhere hides the entry even when a program
        // line is present, and a file without a program line gives nullopt.
        if (line.startsWith(kProgramKey)) program = ToCp1252(line.mid(int(strlen(kProgramKey))));
        if (line.trimmed() == "Hidden=true") hidden = true;
    }
    if (hidden) return std::nullopt;
    return program;
}

bool QtShell::SetStartupEntry(const std::string& name, const std::string& program) {
    QString path = QString::fromStdString(EntryPath(name));
    // An empty program deletes the entry; a file that is already gone counts as success.
    if (program.empty()) {
        QFile file(path);
        return !file.exists() || file.remove();
    }
    if (!QDir().mkpath(QString::fromStdString(folder_))) return false;
    QString utf8Program = FromCp1252(program);
    QString title = FromCp1252(name);
    // Line breaks become spaces so that each value stays on its own line of the entry.
    title.replace('\n', ' ').replace('\r', ' ');
    utf8Program.replace('\n', ' ').replace('\r', ' ');
    // QSaveFile replaces the entry only on commit, so a failed write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << (title.isEmpty() ? QString("Vezozadore") : title) << "\n"
        << "Exec=" << QString::fromStdString(DesktopExecLine(utf8Program.toStdString())) << "\n"
        << kProgramKey << utf8Program << "\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return file.commit();
}

}  // namespace vz::qt
