#ifndef PROPERTYASSIGN_H
#define PROPERTYASSIGN_H

// Stores `value` in a property's member and emits the property's change signal, only when the value
// differs from the one held: a reload that finds the same value leaves the bindings on it alone.
template <typename Object, typename T>
bool assignProperty(Object *object, T &member, const T &value, void (Object::*changed)())
{
    if (member == value)
        return false;
    member = value;
    emit(object->*changed)();
    return true;
}

#endif // PROPERTYASSIGN_H
