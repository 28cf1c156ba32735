#ifndef FIELDCHECK_H
#define FIELDCHECK_H

#include <QString>

// Whether a typed field holds a number from low to high (blanks around it allowed).
inline bool fieldWithin(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= low && value <= high;
}

#endif // FIELDCHECK_H
