// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's texts are looked up with the English text as the key; without a translation
// the key itself is shown. Keys are marked where they are written with
// QT_TRANSLATE_NOOP("Quillmere", "text"), in the one context that every key shares.
namespace QMLocalization {

inline constexpr char context[] = "Quillmere";

// `key` must be a text that lives as long as the program (a marked literal).
QString localizedString(const char *key);

} // namespace QMLocalization
