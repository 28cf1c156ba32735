#ifndef CONSOLE_H
#define CONSOLE_H

#include <QByteArray>
#include <QPlainTextEdit>

// Terminal-style text pane: green on black, at most 100 lines, typed keys go out as bytes.
class Console : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit Console(QWidget *parent = nullptr);

    void appendData(const QByteArray &data);
    void setLocalEcho(bool set);

signals:
    void getData(const QByteArray &data);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    bool m_localEcho = false;
};

#endif // CONSOLE_H
