#pragma once
// The settings object: an INI file written one value at a time with the rules of the Windows
// profile functions. It keeps nothing but the file's name; every write reads the file, changes
// one line and replaces the file atomically, so a failed write leaves the old file whole.

#include "common/failure.h"

#include <QString>

class EIniFileException : public Failure {
  public:
    using Failure::Failure;
};

class IniFile {
  public:
    // Records the name only; no file is touched.
    explicit IniFile(QString fileName);
    // Release: UpdateFile, then the object is gone.
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    [[nodiscard]] const QString& FileName() const { return fileName_; }

    // Creates the file, the section or the key as needed, or replaces the key's value where it
    // stands. Sections and keys are matched without regard to letter case. Raises
    // EIniFileException "Unable to write to <file name>" when the file cannot be read or
    // replaced.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Every write is already in the file when WriteString returns, so there is nothing left
    // to flush; kept because the callers' sequence names it. Never fails.
    void UpdateFile();

  private:
    QString fileName_;
};
