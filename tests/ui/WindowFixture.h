// What the window tests share: the user's settings kept out, the client
// library and the application set up once, a new window with the designed
// texts for every test, and its controls found by name. A test class that
// needs more in init() or cleanup() declares its own, which QtTest then runs
// instead of these.
#pragma once

#include "ApplicationSetup.h"
#include "ClientStart.h"
#include "IsolatedSettings.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

class WindowFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpOnce(); }
    void init() { openWindow(); }
    void cleanup()
    {
        delete form;
        QCOMPARE(standinCounts().liveSessions, 0);
    }

protected:
    IsolatedSettings settings;
    QPointer<TformMenuPrincipal> form;

    template <typename T>
    T *control(const char *name) const
    {
        return form->findChild<T *>(QString::fromLatin1(name));
    }

    QPushButton *button() const { return control<QPushButton>("bConectar"); }

    // What a grid shows; a grid gets its model with the first rows.
    int shownRows(const char *grid) const
    {
        const QAbstractItemModel *model = control<QTableView>(grid)->model();
        return model ? model->rowCount() : 0;
    }

    // For initTestCase().
    static void setUpOnce()
    {
        startClientLibrary();
        setUpApplication();
    }

    // For init(): a window shown and active, from the designed texts.
    void openWindow()
    {
        standinReset();
        QFile::remove(settings.filePath());
        form = new TformMenuPrincipal;
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
    }
};
