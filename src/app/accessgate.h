#pragma once

#include <QString>
#include <string>

// True when typed is exactly the access code whose Argon2id hash is codeHash: same characters,
// letter case significant, nothing trimmed.
bool accessCodeMatches(const QString& typed, const std::string& codeHash);
