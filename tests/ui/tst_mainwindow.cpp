// The main window against the stand-in client: its designed state, the
// keyboard, what the grids show after a click, the error box, resizing, and
// what closing the window does to the session. Run a second time at
// QT_SCALE_FACTOR=2 (tst_mainwindow_scaled): the layout in device-independent
// pixels must not change, only the pixels drawn.
#include "ErrorBox.h"
#include "Failure.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "UnidadMenuPrincipal.h"
#include "WindowFixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// What a control shows as its caption or text.
QString shownText(const QWidget *widget)
{
    // Each kind is tried in turn; any other widget yields an empty string, which is what the
    // designed table expects for the tab widget's row.
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return {};
}

// Whether some aligned block of block x block pixels holds more than one colour.
bool hasFinerDetailThan(const QImage &image, int block)
{
    // The image is walked block by block, and a strip at the right or bottom edge too narrow for a
    // whole block is never checked; in each block every pixel is compared with its top-left one.
    // Example: block 2 on a 5x3 image gives blocks at x 0 and 2 and only at y 0, so column 4 and
    // row 2 go unread.
    for (int y = 0; y + block <= image.height(); y += block)
        for (int x = 0; x + block <= image.width(); x += block)
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx)
                    if (image.pixel(x + dx, y + dy) != image.pixel(x, y))
                        return true;
    // Every block being of one colour means the image could be a smaller picture enlarged block
    // times in each direction.
    return false;
}

// Kept in page order, so gridNames[page] is the grid on tab page page; windowAtStart and
// gridRowCounts rely on that order.
const char *const gridNames[] = {"tablaTablespaces", "tablaFicherosDatos",
                                 "tablaConexionesProgramas", "tablaConexionesUsuarios"};
// The panel's five edit boxes, in their tab order.
const char *const editNames[] = {"txtUsuario", "txtContrasena", "txtBD", "txtServidor", "txtPuerto"};

} // namespace

// Each test works on the form the fixture opened; the tests expect a close to delete it, since
// they wait for form.isNull().
class tst_MainWindow : public WindowFixture
{
    Q_OBJECT

    // Keeps the designed texts from depending on a user's remembered ones.
    QTabWidget *tab() const { return control<QTabWidget>("tab"); }

    // Rows shown by the four grids in page order, so a window with nothing shown compares equal to
    // {0, 0, 0, 0}.
    QList<int> gridRowCounts() const
    {
        QList<int> rows;
        for (const char *name : gridNames)
            rows.append(shownRows(name));
        return rows;
    }

    // Clearing first makes the typed text replace what the box held instead of adding to it;
    // typing key by key goes through the edit's key handling, unlike setText.
    void typePassword(const QString &password)
    {
        QLineEdit *edit = control<QLineEdit>("txtContrasena");
        edit->clear();
        QTest::keyClicks(edit, password);
    }

private slots:
    // Every control of the panel and the page control: kind, place, caption.
    void designedControls_data()
    {
        // Each row's data tag is the control's object name, which designedControls looks up with
        // QTest::currentDataTag().
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        // Rects are in parent coordinates, as QWidget::geometry reports them.
        QTest::newRow("GroupBox1") << "QGroupBox" << QRect(10, 10, 593, 104) << "Datos conexión Oracle";
        QTest::newRow("Label1") << "QLabel" << QRect(73, 29, 36, 13) << "Usuario";
        QTest::newRow("Label2") << "QLabel" << QRect(55, 50, 54, 13) << "Contraseña";
        QTest::newRow("Label3") << "QLabel" << QRect(334, 26, 39, 13) << "Servidor";
        QTest::newRow("Label4") << "QLabel" << QRect(342, 50, 31, 13) << "Puerto";
        QTest::newRow("Label5") << "QLabel" << QRect(12, 75, 97, 13) << "Base de Datos (SID)";
        QTest::newRow("txtUsuario") << "QLineEdit" << QRect(112, 24, 185, 21) << "system";
        QTest::newRow("txtContrasena") << "QLineEdit" << QRect(112, 48, 185, 21) << "";
        QTest::newRow("txtBD") << "QLineEdit" << QRect(112, 72, 185, 21) << "TORVELAN";
        QTest::newRow("txtServidor") << "QLineEdit" << QRect(376, 24, 185, 21) << "localhost";
        QTest::newRow("txtPuerto") << "QLineEdit" << QRect(376, 48, 185, 21) << "1021";
        QTest::newRow("bConectar") << "QPushButton" << QRect(416, 72, 108, 28) << "C&onectar";
        // The tab widget has no caption, so the empty string from shownText's last case is what
        // matches.
        QTest::newRow("tab") << "QTabWidget" << QRect(8, 118, 594, 451) << "";
    }

    void designedControls()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);

        // The control is found by the row's tag, so a misspelt tag fails here instead of crashing
        // at the next line.
        const QWidget *widget = control<QWidget>(QTest::currentDataTag());
        QVERIFY(widget);
        // inherits takes a class name as a C string, hence the Latin-1 conversion.
        QVERIFY(widget->inherits(kind.toLatin1()));
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(shownText(widget), text);
        // The font stand-in must keep every label's text inside its designed box.
        if (auto *label = qobject_cast<const QLabel *>(widget)) {
            // The width is measured for the row's text, which the comparison above has just shown
            // to be the label's text; on failure the message names the font family actually used.
            QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= geometry.width(),
                     qPrintable(QFontInfo(label->font()).family()));
            QVERIFY(label->fontMetrics().height() <= geometry.height());
        }
    }

    void windowAtStart()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Torvelan Dravik"));
        QCOMPARE(form->pos(), QPoint(192, 114));
        QCOMPARE(form->size(), QSize(612, 585));
        QCOMPARE(form->font().pointSize(), 8);
        // The first box of the tab order has the keyboard.
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("txtUsuario"));

        QLineEdit *password = control<QLineEdit>("txtContrasena");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, QStringLiteral("manager"));
        // Password echo shows one mask character per typed one: 'manager' has seven letters, hence
        // seven asterisks.
        QCOMPARE(password->displayText(), QStringLiteral("*******"));

        // The button is neither default nor autoDefault, so it is not the one a Return press
        // activates; keysInEditBoxDoNotPress checks the same from the keyboard side.
        QCOMPARE(button()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!button()->autoDefault());
        QVERIFY(!button()->isDefault());

        const QStringList captions{"Tablespaces", "Ficheros de datos", "Conexiones - Programas",
                                   "Conexiones - Usuarios"};
        const QStringList sheets{"tabTablespaces", "tabFicherosDatos", "tabConexiones", "tabUsuarios"};
        QCOMPARE(tab()->count(), 4);
        // Pages and grids are walked together through gridNames, whose order must match the tabs'.
        for (int page = 0; page < 4; ++page) {
            QCOMPARE(tab()->tabText(page), captions[page]);
            QCOMPARE(tab()->widget(page)->objectName(), sheets[page]);
            auto *grid = control<QTableView>(gridNames[page]);
            QCOMPARE(grid->parentWidget(), tab()->widget(page));
            QCOMPARE(grid->model(), nullptr); // nothing to show yet
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
            QVERIFY(grid->showGrid());
            QVERIFY(grid->tabKeyNavigation());
            // The vertical header is checked with isVisibleTo, which holds even while the window
            // is not on screen.
            QVERIFY(grid->verticalHeader()->isVisibleTo(grid));
        }
        QCOMPARE(tab()->currentWidget()->objectName(), QStringLiteral("tabTablespaces"));
        auto *tablespaces = control<QTableView>("tablaTablespaces");
        // The grid fills its page exactly, with no margin.
        QCOMPARE(tablespaces->geometry(), tablespaces->parentWidget()->rect());
    }

    // At a scale factor, what is drawn has that many times the pixels, and
    // text is drawn at that resolution rather than enlarged: some block of
    // scale x scale pixels in a label is not of one colour.
    void scaledRendering()
    {
        // An unset variable means scale 1, so the same test passes both unscaled and in the scaled
        // run.
        const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
        QCOMPARE(form->devicePixelRatio(), scale);
        const QPixmap shot = form->grab();
        QCOMPARE(shot.devicePixelRatio(), scale);
        // Example: at scale 2 the 612x585 window grabs as 1224x1170 pixels.
        QCOMPARE(shot.size(), form->size() * scale);
        // At scale 1 every 1x1 block is trivially one colour, so the detail check only means
        // something above 1.
        if (scale > 1)
            QVERIFY(hasFinerDetailThan(control<QLabel>("Label1")->grab().toImage(), int(scale)));
    }

    void showMakesTablespacesCurrent()
    {
        // The last page is made current before hiding and showing, so the check sees what showing
        // again does to the current page.
        tab()->setCurrentIndex(3);
        form->hide();
        form->show();
        QCOMPARE(tab()->currentWidget()->objectName(), QStringLiteral("tabTablespaces"));
    }

    void tabOrder()
    {
        control<QLineEdit>("txtUsuario")->setFocus();
        QStringList walked;
        // Seven steps visit each stop once; each Tab goes to whichever widget has focus at that
        // moment.
        for (int step = 0; step < 7; ++step) {
            QWidget *focus = QApplication::focusWidget();
            // The tab widget takes the keyboard through its tab bar, which is recorded under the
            // tab widget's name to match the expected list.
            walked.append(focus == tab()->tabBar() ? tab()->objectName() : focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(walked, (QStringList{"txtUsuario", "txtContrasena", "txtBD", "txtServidor",
                                      "txtPuerto", "bConectar", "tab"}));
    }

    // Alt+O connects and disconnects; the grids follow the connection.
    void altOTogglesConnection()
    {
        // The spy counts clicked signals, so the mnemonic's animated click counts like a mouse
        // click.
        QSignalSpy clicks(button(), &QPushButton::clicked);
        typePassword(QStringLiteral("manager"));

        // A mnemonic animates the click: the button is released by a timer.
        QTest::keyClick(form, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(clicks.count(), 1);
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        QCOMPARE(standinCounts().liveSessions, 1);
        // Any grid left empty after the connect fails here.
        for (int rows : gridRowCounts())
            QVERIFY(rows > 0);
        for (const char *name : gridNames) {
            auto *grid = control<QTableView>(name);
            QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
            QVERIFY(grid->horizontalHeader()->isVisibleTo(grid));
            QVERIFY(grid->verticalHeader()->isVisibleTo(grid));
        }
        auto *tablespaces = control<QTableView>("tablaTablespaces");
        QCOMPARE(tablespaces->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("MB Tamaño"));
        QCOMPARE(control<QTableView>("tablaFicherosDatos")->columnWidth(0), 400);

        // Counters are zeroed so that switching pages can be shown to run no statement: the pages
        // only show what the last round trip fetched.
        standinReset();
        for (int page = 0; page < tab()->count(); ++page)
            tab()->setCurrentIndex(page);
        QCOMPARE(standinCounts().execute, 0);

        // The second Alt+O reaches the same button, now captioned Desc&onectar, whose mnemonic is
        // still O.
        QTest::keyClick(form, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(clicks.count(), 2);
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(standinCounts().liveSessions, 0);
        QCOMPARE(gridRowCounts(), (QList<int>{0, 0, 0, 0}));
    }

    void keysInEditBoxDoNotPress_data()
    {
        // Return, keypad Enter and Escape are the keys a dialog turns into a button press.
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
        QTest::newRow("Escape") << Qt::Key_Escape;
    }

    void keysInEditBoxDoNotPress()
    {
        QFETCH(Qt::Key, key);
        QSignalSpy clicks(button(), &QPushButton::clicked);
        typePassword(QStringLiteral("manager"));
        // Each box in turn gets focus and the key, so a press from any of the five would be
        // caught.
        for (const char *name : editNames) {
            QLineEdit *edit = control<QLineEdit>(name);
            edit->setFocus();
            QTest::keyClick(edit, key);
        }
        // No click and no logon either: the key neither reached the button nor started a connect
        // by another route.
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(standinCounts().logon, 0);
    }

    void errorBox_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("textPattern");

        // Each row gives the port and password typed and a pattern the whole box text must match;
        // escaped rows compare literally.
        QTest::newRow("port not a number") << "abc" << "manager"
                                           << QRegularExpression::escape("'abc' no es un valor entero válido.");
        // Any text carrying the client's code ORA-01017, as long as it ends with a full stop.
        QTest::newRow("wrong password") << "1021" << "wrong" << ".*ORA-01017.*\\.";
        QTest::newRow("markup stays text") << "<b>1" << "manager"
                                           << QRegularExpression::escape("'<b>1' no es un valor entero válido.");
        // The NUL is expected shown as U+2400, the visible symbol for NUL, with the text after it
        // still present.
        QTest::newRow("NUL shown, nothing cut")
            << QStringLiteral("12") + QChar(u'\0') + QStringLiteral(" 3") << "manager"
            << QRegularExpression::escape("'12\u2400 3' no es un valor entero válido.");
        // 10240 sevens and an x: the box shows 79 sevens, an ellipsis, then 78 sevens and the x,
        // so the run is cut in its middle.
        QTest::newRow("10 kB value shortened in the box")
            << QString(10240, u'7') + u'x' << "manager"
            << "'7{79}…7{78}x' no es un valor entero válido\\.";
    }

    void errorBox()
    {
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(QString, textPattern);

        control<QLineEdit>("txtPuerto")->setText(port);
        typePassword(password);
        MessageBoxCatcher box;
        button()->click();
        QVERIFY(roundTripEnded(form));

        // One critical box with a single OK button and the window's title.
        QCOMPARE(box.shown, 1);
        QCOMPARE(box.title, QStringLiteral("Torvelan Dravik"));
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(textPattern)).match(box.text).hasMatch(),
                 qPrintable(box.text));
        // Plain text format is what keeps the '<b>1' row from being read as markup.
        QCOMPARE(box.textFormat, Qt::PlainText);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::Ok);
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(gridRowCounts(), (QList<int>{0, 0, 0, 0}));
    }

    // The box wraps a long message only at blanks, never inside a file name:
    // Qt's own line breaking also breaks after the full stop in "so.19".
    void errorBoxWrapsAtBlanks_data()
    {
        // The first row has no words before the list; each further 'x ' shifts it two characters
        // along, moving where every line ends.
        QTest::addColumn<QString>("message");
        const QString libraryMessage = QStringLiteral(
            "No dynamic library from the list libclntsh.so, libclntsh.so.23.1, libclntsh.so.21.1, "
            "libclntsh.so.19.1, libclntsh.so.18.1, libclntsh.so.12.1, libclntsh.so.11.1 found");
        // Words before it move every break along the list.
        for (int words = 0; words < 12; ++words)
            QTest::addRow("%d words before the library list", words) << QStringLiteral("x ").repeated(words) + libraryMessage;
        // A line break in the message starts a second paragraph, whose lines must keep the rule
        // too.
        QTest::newRow("two paragraphs") << QStringLiteral("x x x x x x\n") + libraryMessage;
        QTest::newRow("a path") << QStringLiteral(
            "Found the client library /opt/oracle/instantclient_23_5/libclntsh.so.23.1 but could not load it: "
            "libaio.so.1: cannot open shared object file: No such file or directory");
    }

    void errorBoxWrapsAtBlanks()
    {
        QFETCH(QString, message);
        QStringList lines;
        QString shownText;
        // The callback runs while the box is up: it finds Qt's label of the box by object name,
        // has wrappedLines split its text for the label's font and width, then rejects the box so
        // showErrorBox returns.
        MessageBoxCatcher box([&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            const auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            shownText = label->text();
            lines = wrappedLines(label->text(), label->font(), label->contentsRect().width());
            shown->reject();
        });
        showErrorBox(Failure(message.toStdString()), form);
        QCOMPARE(box.shown, 1);
        // The label shows exactly what errorBoxText makes of the message.
        QCOMPARE(shownText, errorBoxText(message));
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|')));
        // Fewer than two lines would prove nothing, so that is checked first; then every line but
        // the last must end in whitespace, meaning each break fell at a blank.
        for (qsizetype line = 0; line + 1 < lines.size(); ++line)
            QVERIFY2(lines[line].back().isSpace(), qPrintable(lines.join(u'|')));
    }

    // Closing the window or deleting it while its error box is up takes the
    // box along; nothing is freed twice.
    void windowGoesWhileErrorBoxIsUp_data()
    {
        // Both ways of losing the window: a close, and a delete without one.
        QTest::addColumn<bool>("deleteOutright");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }

    void windowGoesWhileErrorBoxIsUp()
    {
        QFETCH(bool, deleteOutright);
        control<QLineEdit>("txtPuerto")->setText("abc");
        // The window goes from inside the box's callback, while the box is modal over it.
        MessageBoxCatcher box([&] {
            if (deleteOutright)
                delete form;
            else
                form->close();
        });
        button()->click();
        QCOMPARE(box.shown, 1);
        QTRY_VERIFY(form.isNull());
        // No modal widget is left afterwards, so the box went with its window.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // An expiring password is no error: the views fill and the session stays
    // open, and one warning box gives the client's text.
    void expiringPasswordWarnsOnce()
    {
        // With this user and password the test expects a warning box whose text begins with
        // ORA-28002.
        control<QLineEdit>("txtUsuario")->setText("expiring");
        typePassword("expiring");
        MessageBoxCatcher box;
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(box.shown, 1);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QStringLiteral("Torvelan Dravik"));
        QVERIFY2(box.text.startsWith("ORA-28002"), qPrintable(box.text));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        // No grid is empty: the warning did not stop the views.
        QVERIFY(!gridRowCounts().contains(0));
        // Disconnects before the test ends, so no session is left open.
        button()->click();
        QVERIFY(roundTripEnded(form));
    }

    // A session lost under a view is released at once: one box, empty grids,
    // and the next click connects rather than failing again.
    void lostSessionIsReleased()
    {
        typePassword("manager");
        // With this fault set, the test expects one box naming 3113 and the window back in its
        // disconnected state.
        QCOMPARE(standinConfigure("fetch:v$session=3113@1"), 0);
        MessageBoxCatcher box;
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(box.shown, 1);
        QVERIFY2(box.text.contains("3113"), qPrintable(box.text));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(gridRowCounts(), (QList<int>{0, 0, 0, 0}));
        // The release is the worker's next job, posted as the failure arrived.
        QTRY_COMPARE(standinCounts().liveSessions, 0);

        // An empty configuration clears the fault before the second connect.
        QCOMPARE(standinConfigure(""), 0);
        typePassword("manager");
        button()->click();
        QVERIFY(roundTripEnded(form));
        // box.shown is still 1, so the second connect raised no box.
        QCOMPARE(box.shown, 1);
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        button()->click();
        QVERIFY(roundTripEnded(form));
    }

    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");

        // A full stop is added after a letter, a digit or '/', but not after '.', '!', '-', ')' or
        // a blank; an empty message stays empty.
        QTest::newRow("letter") << "abc" << "abc.";
        QTest::newRow("full stop") << "ends." << "ends.";
        QTest::newRow("exclamation") << "x!" << "x!";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("hyphen, just before '.'") << "a-" << "a-";
        // Hyphen and slash neighbour '.' in character code, and only the slash gets a stop.
        QTest::newRow("slash, just after '.'") << "a/" << "a/.";
        QTest::newRow("digit") << "ORA-01017" << "ORA-01017.";
        QTest::newRow("closing parenthesis") << "(x)" << "(x)";
        QTest::newRow("accented letter") << "válido" << "válido.";
        QTest::newRow("trailing blank") << "abc " << "abc ";
        QTest::newRow("NUL kept visible") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")
                                          << QStringLiteral("a\u2400b.");
        // 161 y's become 80, an ellipsis and 80, while the 160 of the next row stay whole; the
        // short words around the run are untouched.
        QTest::newRow("long run shortened, rest whole")
            << "x " + QString(161, u'y') + " z" << "x " + QString(80, u'y') + u'…' + QString(80, u'y') + " z.";
        QTest::newRow("160 characters kept") << QString(160, u'y') << QString(160, u'y') + u'.';
    }

    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void resizing_data()
    {
        // Each change is added to the designed 612x585 size; a negative width narrows the window.
        QTest::addColumn<QSize>("change");
        QTest::newRow("wider") << QSize(120, 0);
        QTest::newRow("taller") << QSize(0, 90);
        QTest::newRow("both") << QSize(200, 150);
        QTest::newRow("narrower") << QSize(-40, 0);
    }

    void resizing()
    {
        QFETCH(QSize, change);
        auto *groupBox = control<QGroupBox>("GroupBox1");
        QList<QRect> panelPlaces;
        // Every child of the group box has its place recorded before the resize, and the places
        // are compared in the same order after it.
        const QList<QWidget *> panelControls = groupBox->findChildren<QWidget *>();
        for (const QWidget *widget : panelControls)
            panelPlaces.append(widget->geometry());

        // Example: 'both' gives 812x735; the group box is then 793 wide and still 104 high, and
        // the tab widget is 794x601.
        form->resize(QSize(612, 585) + change);
        // QTRY waits, since the resize of a shown window may only take effect through the window
        // system.
        QTRY_COMPARE(form->size(), QSize(612, 585) + change);

        QCOMPARE(groupBox->geometry(), QRect(10, 10, 593 + change.width(), 104));
        QCOMPARE(tab()->geometry(), QRect(8, 118, 594 + change.width(), 451 + change.height()));
        for (qsizetype i = 0; i < panelControls.size(); ++i)
            QCOMPARE(panelControls[i]->geometry(), panelPlaces[i]);
        auto *grid = control<QTableView>("tablaTablespaces");
        QCOMPARE(grid->geometry(), grid->parentWidget()->rect());
    }

    void closingEndsSession()
    {
        typePassword(QStringLiteral("manager"));
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(standinCounts().liveSessions, 1);

        // close() returning true means the window accepted the close; the guarded form turns null
        // once it is deleted.
        QVERIFY(form->close());
        QTRY_VERIFY(form.isNull());
        // One copy of the counters, so the three checks read the same moment.
        const StandinCounters c = standinCounts();
        QCOMPARE(c.sessionEnd, 1);
        QCOMPARE(c.liveSessions, 0);
        QCOMPARE(c.liveStatements, 0);
    }
};

// QTEST_MAIN builds a main with a QApplication that runs each private slot in turn, once per data
// row.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
