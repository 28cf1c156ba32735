#ifndef LOCALSTRINGS_H
#define LOCALSTRINGS_H

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// User-interface texts by text id, and the colour theme tables copied into the style singleton.
class LocalStrings : public QObject
{
    Q_OBJECT
public:
    static LocalStrings *getInstance();

    Q_INVOKABLE void readLocalStringFile();
    Q_INVOKABLE QString getLocalTextValue(QString textID);
    Q_INVOKABLE void readGCSThemeFile();
    Q_INVOKABLE void readVelkaGCSThemeFile();
    Q_INVOKABLE void setThemeVal(int val);
    Q_INVOKABLE int getThemeVal();
    Q_INVOKABLE QString getThemeData(QString themeName, QString themeID);
    Q_INVOKABLE void setThemeData(QString themeName);

    // Loads another text or theme file in place of the shipped resource (used by tests).
    void loadLocalStringFile(const QString &path);
    void loadThemeFile(const QString &path);

private:
    explicit LocalStrings(QObject *parent = nullptr);
    Q_DISABLE_COPY(LocalStrings)

    QJsonObject m_localStrings;
    QJsonArray m_themeArray;
    int m_themeVal = 1;
};

#endif // LOCALSTRINGS_H
