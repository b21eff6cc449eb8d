/*
 * Stores settings for a backslash-separated key path in an INI file through QSettings. Each path
 * becomes a group under "k", each value a "v:" entry, and each existing key a "key:" marker entry.
 * Values are text tagged "i:" for 32-bit integers or "s:" for byte strings carried as Latin-1.
 * Every change is synced at once, and Commit throws ESettingsError when that sync fails.
 */
#include "platform/qt/QtSettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace vz::qt {

namespace {

// One key component or value name as a QSettings key part: ASCII lower case,
// and the two characters QSettings would misread escaped.
QString Part(const std::string& bytes) {
    // Example: "Foo/Bar%" becomes "foo%2Fbar%25". Only A-Z are lowered, and each byte becomes the
    // character with the same code, so bytes 128-255 map to Latin-1 characters.
    QString out;
    for (unsigned char c : bytes) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    return out;
}

// "k/<component>/.../<component>"; the leading "k" keeps the root a group too.
QString Group(const std::string& keyPath) {
    QString group = "k";
    size_t start = 0;
    // Empty components from leading, trailing or doubled backslashes are skipped, so "\A\\b\"
    // gives "k/a/b". The <= bound lets the component after the last backslash be read.
    while (start <= keyPath.size()) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos) end = keyPath.size();
        if (end > start) group += "/" + Part(keyPath.substr(start, end - start));
        start = end + 1;
    }
    return group;
}

QString ValueKey(const std::string& keyPath, const std::string& name) {
    return Group(keyPath) + "/v:" + Part(name);
}

// Marks a key as existing even when it holds no value.
const char* kKeyMark = "/key:";

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            "vezozadore", "settings")) {}

QtSettingsStore::QtSettingsStore(const std::string& iniPath)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(iniPath),
                                            QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

bool QtSettingsStore::KeyExists(const std::string& keyPath) {
    QString group = Group(keyPath);
    // The root is "k", which is also what an empty path or a path of only backslashes gives, and
    // it always exists. Any other key exists only once WriteValue has set its marker.
    return group == "k" || settings_->contains(group + kKeyMark);
}

std::optional<SettingValue> QtSettingsStore::ReadValue(const std::string& keyPath,
                                                       const std::string& name) {
    QVariant v = settings_->value(ValueKey(keyPath, name));
    if (!v.isValid()) return std::nullopt;
    QString text = v.toString();
    // A stored "i:42" reads back as 42; a malformed number reads as 0.
    if (text.startsWith("i:")) return int32_t(text.mid(2).toInt());
    // toLatin1 turns each character back into one byte, which undoes the fromLatin1 in WriteValue.
    if (text.startsWith("s:")) return text.mid(2).toLatin1().toStdString();
    return std::nullopt;  // not written by us: as good as absent
}

void QtSettingsStore::WriteValue(const std::string& keyPath, const std::string& name,
                                 const SettingValue& value) {
    // Create the key and every key above it.
    QString group = "k";
    size_t start = 0;
    while (start <= keyPath.size()) {
        size_t end = keyPath.find('\\', start);
        if (end == std::string::npos) end = keyPath.size();
        if (end > start) {
            group += "/" + Part(keyPath.substr(start, end - start));
            // Path "a\b" sets both "k/a/key:" and "k/a/b/key:".
            settings_->setValue(group + kKeyMark, 1);
        }
        start = end + 1;
    }
    QString stored;
    if (const int32_t* n = std::get_if<int32_t>(&value))
        stored = "i:" + QString::number(*n);
    else
        stored = "s:" + QString::fromLatin1(std::get<std::string>(value).data(), qsizetype(std::get<std::string>(value).size()));
    settings_->setValue(ValueKey(keyPath, name), stored);
    Commit();
}

bool QtSettingsStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    // The result is false only for a missing key. A missing value in an existing key still returns
    // true, and nothing is written.
    if (!KeyExists(keyPath)) return false;
    QString key = ValueKey(keyPath, name);
    if (settings_->contains(key)) {
        settings_->remove(key);
        Commit();
    }
    return true;
}

void QtSettingsStore::Commit() {
    // sync writes pending changes to disk; status then reports whether that write failed.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw ESettingsError("the settings file " + settings_->fileName().toStdString() +
                             " cannot be written");
}

}  // namespace vz::qt
