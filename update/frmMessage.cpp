#include "update/frmMessage.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmMessage::frmMessage(QWidget* parent)
    : QDialog(parent), txtMessage_(new QPlainTextEdit(this)),
      cmdClose_(new QPushButton(tr("&Close"), this))
{
    setWindowTitle(QCoreApplication::applicationName());
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the message must never end the program, even while the ticker is hidden.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(420, 260);

    txtMessage_->setReadOnly(true);
    // A word longer than the line breaks anywhere; unbroken it is laid out as one line of
    // unbounded width, which takes minutes for a megabyte.
    txtMessage_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPalette palette = txtMessage_->palette();
    palette.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    txtMessage_->setPalette(palette);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtMessage_);
    layout->addLayout(buttons);

    setAccessibleName(tr("Message from %1").arg(QCoreApplication::applicationName()));
    setAccessibleDescription(tr("A message from the maker's update server"));
    txtMessage_->setAccessibleName(tr("Message"));
    txtMessage_->setAccessibleDescription(tr("The text of the message, read only"));
    cmdClose_->setAccessibleDescription(tr("Closes the message"));

    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
}

namespace {

// Qt's layout breaks a long word anywhere only slowly (a quarter second for 64 KiB); an invisible
// break opportunity every few characters of such a word makes it as quick as ordinary words.
// Words of a length that links and numbers have stay as they are, to be copied whole.
QString breakableWords(const QString& text)
{
    constexpr qsizetype kLongWord = 256;
    constexpr qsizetype kStretch = 16;
    QString out;
    out.reserve(text.size() + text.size() / kStretch);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end - at <= kLongWord) {
            out += QStringView(text).mid(at, end - at);
        } else {
            for (qsizetype from = at; from < end;) {
                qsizetype to = qMin(from + kStretch, end);
                if (to < end && text[to].isLowSurrogate())
                    ++to;
                out += QStringView(text).mid(from, to - from);
                if (to < end)
                    out += QChar(0x200B);
                from = to;
            }
        }
        for (at = end; at < text.size() && text[at].isSpace(); ++at)
            out += text[at];
    }
    return out;
}

} // namespace

QString frmMessage::Shown(const QString& text)
{
    if (text.size() <= kShownCharacters)
        return breakableWords(text);
    qsizetype cut = kShownCharacters;
    if (text[cut - 1].isHighSurrogate())
        --cut;
    return breakableWords(text.left(cut)) + QStringLiteral("\n\n") +
           tr("[The message goes on for %n more characters that are not shown.]", nullptr,
              int(qMin<qsizetype>(text.size() - cut, INT_MAX)));
}

void frmMessage::SetMessage(const QString& text)
{
    txtMessage_->setPlainText(Shown(text));
}
