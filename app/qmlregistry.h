#ifndef QMLREGISTRY_H
#define QMLREGISTRY_H

#include <QList>
#include <QString>

class QObject;
class QQmlContext;

// Every class that QML documents use, made known to the engine in its own module, version 1.0.
namespace QmlRegistry {

enum class Kind { Singleton, Creatable };

struct Registration {
    QString module;
    QString typeName;
    QString className;
    Kind kind;
    int typeId;
    QObject *(*instance)(); // the process-wide object of a singleton type; null for creatable types
};

// Registers all types once (later calls do nothing), in the order of the table.
void registerTypes();

// The registrations made by registerTypes, in order.
const QList<Registration> &registrations();

// Publishes the global context's models (and "applicationDirPath", "debug_mode") on `root`.
void publishContextProperties(QQmlContext *root);

} // namespace QmlRegistry

#endif // QMLREGISTRY_H
