/*
 * Shows incoming bytes as terminal text and sends typed keys out through getData; a typed
 * character appears here only with local echo on, or when the other end returns it through
 * appendData().
 */
#include "app/console.h"

#include <QKeyEvent>
#include <QScrollBar>

Console::Console(QWidget *parent)
    : QPlainTextEdit(parent)
{
    // The oldest line is dropped when a 101st arrives, so a long session does not grow without
    // limit.
    document()->setMaximumBlockCount(100);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::green);
    setPalette(p);
}

void Console::appendData(const QByteArray &data)
{
    // Text ends at the first NUL byte, as a C string would.
    insertPlainText(QString::fromUtf8(data.constData(), int(qstrnlen(data.constData(), uint(data.size())))));
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Console::setLocalEcho(bool set)
{
    m_localEcho = set;
}

void Console::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    // Neither echoed nor sent, with or without local echo.
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        if (m_localEcho)
            QPlainTextEdit::keyPressEvent(e);
        emit getData(e->text().toLocal8Bit());
    }
}

void Console::mousePressEvent(QMouseEvent *e)
{
    Q_UNUSED(e)
    setFocus();
}

void Console::mouseDoubleClickEvent(QMouseEvent *e)
{
    Q_UNUSED(e)
}

void Console::contextMenuEvent(QContextMenuEvent *e)
{
    Q_UNUSED(e)
}
