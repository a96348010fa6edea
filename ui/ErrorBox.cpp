// The box lives on the heap under a guard: the window that owns it may be
// closed (and deleted) while the box's own event loop runs, and a box on the
// stack would then be freed twice.
#include "ErrorBox.h"

#include "Failure.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <algorithm>

namespace {

constexpr qsizetype longestUnbrokenRun = 160;
constexpr qsizetype keptAtEachEnd = 80;

QString shortenLongRuns(const QString &text)
{
    static const QRegularExpression longRun(QStringLiteral("\\S{%1,}").arg(longestUnbrokenRun + 1));
    QString shown;
    qsizetype done = 0;
    for (const QRegularExpressionMatch &run : longRun.globalMatch(text)) {
        shown += QStringView(text).mid(done, run.capturedStart() - done);
        shown += run.capturedView().left(keptAtEachEnd);
        shown += u'…';
        shown += run.capturedView().right(keptAtEachEnd);
        done = run.capturedEnd();
    }
    shown += QStringView(text).mid(done);
    return shown;
}

QString messageOf(const std::exception &failure)
{
    if (const auto *ours = dynamic_cast<const Failure *>(&failure))
        return QString::fromStdString(ours->message());
    return QString::fromUtf8(failure.what());
}

// Whether every line of `text` at `width` but the last ends at a blank or a
// line feed.
bool wrapsAtBlanksOnly(const QString &text, const QFont &font, int width)
{
    const QStringList lines = wrappedLines(text, font, width);
    return std::all_of(lines.begin(), lines.end() - 1,
                       [](const QString &line) { return !line.isEmpty() && line.back().isSpace(); });
}

// Qt's line breaking also breaks inside a word, after a full stop before a
// digit ("libclntsh.so." / "19.1"). Once Qt has sized the box, its text is
// given the narrowest width, from the one Qt chose up to the widest the box
// may take, at which every line ends at a blank, as the text's minimum width:
// the box keeps sizing itself around it. The text itself is left as it is,
// so copying the box copies the message.
class MessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        keepWordsWhole();
    }

private:
    // Qt's box wraps anywhere once it would have to grow beyond this width
    // (its own limit for the screen it is on).
    int widestBox() const
    {
        const int screenWidth = screen()->availableGeometry().width();
        return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    }

    void keepWordsWhole()
    {
        auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!label || !label->wordWrap())
            return;
        layout()->activate();
        const int chosen = label->contentsRect().width();
        const int widest = widestBox() - (width() - chosen);
        // A run of more than a line's length breaks somewhere whatever the width.
        const QStringList words = label->text().split(QRegularExpression(QStringLiteral("\\s+")));
        for (const QString &word : words)
            if (label->fontMetrics().horizontalAdvance(word) > widest)
                return;
        for (int textWidth = chosen; textWidth <= widest; ++textWidth) {
            if (wrapsAtBlanksOnly(label->text(), label->font(), textWidth)) {
                if (textWidth > chosen)
                    label->setMinimumWidth(textWidth);
                return;
            }
        }
    }
};

void showBox(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    QPointer<QMessageBox> box =
        new MessageBox(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}

} // namespace

QStringList wrappedLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString &paragraph : paragraphs) {
        if (!lines.isEmpty())
            lines.back() += u'\n';
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

QString errorBoxText(const QString &message)
{
    QString shown = shortenLongRuns(message);
    shown.replace(QChar(u'\0'), QChar(u'\u2400'));
    if (!message.isEmpty() && message.back() > u'.')
        shown += u'.';
    return shown;
}

void showErrorBox(const std::exception &failure, QWidget *parent)
{
    showBox(QMessageBox::Critical, errorBoxText(messageOf(failure)), parent);
}

void showWarningBox(const QString &message, QWidget *parent)
{
    showBox(QMessageBox::Warning, message, parent);
}
