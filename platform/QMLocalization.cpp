// SPDX-License-Identifier: MIT
#include "QMLocalization.h"

#include <QCoreApplication>

namespace QMLocalization {

QString localizedString(const char *key)
{
    return QCoreApplication::translate(QM_TEXT_CONTEXT, key);
}

} // namespace QMLocalization
