// The box lives on the heap under a guard: the window that owns it may be
// closed (and deleted) while the box's own event loop runs, and a box on the
// stack would then be freed twice.
#include "ErrorBox.h"

#include "Failure.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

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

void showBox(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box;
}

} // namespace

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
