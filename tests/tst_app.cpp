// SPDX-License-Identifier: MIT
#include "QMNote.h"
#include <QtTest>
class TestApp : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_MAIN(TestApp)
#include "tst_app.moc"
