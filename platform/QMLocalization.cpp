// SPDX-License-Identifier: MIT
#include "QMLocalization.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>

namespace QMLocalization {

namespace {

// Looked-up texts, shared by every note that shows them: a list of a hundred thousand notes
// then holds one copy of each status text, and ticking them all does no lookups. Emptied
// whenever the application's translations change.
class Cache : public QObject
{
public:
    Cache()
        : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    QString text(const char *key)
    {
        const auto found = m_texts.constFind(key);
        if (found != m_texts.cend()) {
            return *found;
        }
        return *m_texts.insert(key, QCoreApplication::translate(QMLocalization::context, key));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) {
            m_texts.clear();
        }
        return false;
    }

private:
    QHash<const char *, QString> m_texts;
};

} // namespace

QString localizedString(const char *key)
{
    if (!QCoreApplication::instance()) {
        return QCoreApplication::translate(QMLocalization::context, key);
    }
    static QPointer<Cache> cache;
    if (!cache) {
        cache = new Cache; // owned by the application
    }
    return cache->text(key);
}

} // namespace QMLocalization
