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

// A page field's accepted range (both ends included) and the text that refuses anything else; no
// text: any value is accepted.
struct FieldRange
{
    double low;
    double high;
    const char *problem;
};

// Empty when the typed text lies in the range, otherwise the range's refusal.
inline QString rangeProblem(const FieldRange &range, const QString &text)
{
    if (!range.problem || fieldWithin(text, range.low, range.high))
        return QString();
    return QString::fromLatin1(range.problem);
}

#endif // FIELDCHECK_H
