// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's texts are looked up with the English text as the key; without a translation
// the key itself is shown. Keys are marked with QM_TEXT, each one string literal: lupdate does not
// expand macros, so cmake/text_keys.cmake hands it the keys it finds behind QM_TEXT.
#define QM_TEXT_CONTEXT "Quillmere"
#define QM_TEXT(text) QT_TRANSLATE_NOOP("Quillmere", text)

namespace QMLocalization {

// `key` must be a text that lives as long as the program (a QM_TEXT literal).
QString localizedString(const char *key);

} // namespace QMLocalization
