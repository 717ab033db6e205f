#pragma once

#include <QString>
#include <optional>

// The environment an open command is resolved in: environment variables and
// the two system folders where bare program names are looked up.
class TSystemEnvironment
{
  public:
    virtual ~TSystemEnvironment() = default;

    // The value of a variable (names compare without regard to case), or none when unset.
    virtual std::optional<QString> Variable(const QString &name) const = 0;
    virtual QString SystemFolder() const = 0;
    virtual QString WindowsFolder() const = 0;
};

// Texts longer than this after expansion are left unexpanded.
inline constexpr int MaxExpandedText = 1024;

// Replaces each %NAME% of a set variable by its value, then trims. A "%" that
// does not open a set variable stays as it is. When the result would not fit
// in MaxExpandedText characters (with the closing NUL), the text comes back
// unchanged.
QString ExpandEnvText(const QString &text, const TSystemEnvironment &environment);

// The path of an existing file of that name in the system folder, else in the
// Windows folder; empty when neither holds one.
QString FindInSystemFolders(const QString &name, const TSystemEnvironment &environment);
