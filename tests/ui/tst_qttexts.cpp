// The texts Qt itself shows in the window speak Spanish once the application
// is set up: the text boxes' and the statement pane's context menus, the
// CSV file dialog and its question before replacing a file. Each is checked
// against Qt's English, which is what the window showed before.
#include "ApplicationSetup.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(u'\t', 0, 0));
    }
    return texts;
}

// None of `english` is among `shown`, and as many texts are shown.
void verifyTranslated(const QStringList &shown, const QStringList &english)
{
    QCOMPARE(shown.size(), english.size());
    for (const QString &text : english)
        QVERIFY2(!shown.contains(text), qPrintable(shown.join(u'|')));
}

} // namespace

class tst_QtTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }

    // The panel's boxes (the password box's menu is the same, less the copying).
    void lineEditMenu()
    {
        QLineEdit edit(QStringLiteral("SYSTEM"));
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList shown = actionTexts(*menu);
        verifyTranslated(shown, {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"});
        QCOMPARE(shown.constFirst(), QStringLiteral("&Deshacer"));
    }

    // The activity window's statement pane: read-only, selectable.
    void statementPaneMenu()
    {
        QPlainTextEdit pane(QStringLiteral("select 1 from dual"));
        pane.setReadOnly(true);
        pane.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        const std::unique_ptr<QMenu> menu(pane.createStandardContextMenu());
        verifyTranslated(actionTexts(*menu), {"&Copy", "Select All"});
    }

    // "Guardar como CSV…": its buttons and its question before replacing a file.
    void saveDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Guardar como CSV"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const QPushButton *button : dialog.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
            texts.append(button->text());
        verifyTranslated(texts, {"&Save", "Cancel"});
        const char *replace = "%1 already exists.\nDo you want to replace it?";
        QVERIFY(QCoreApplication::translate("QFileDialog", replace) != QString::fromLatin1(replace));
    }
};

QTEST_MAIN(tst_QtTexts)
#include "tst_qttexts.moc"
