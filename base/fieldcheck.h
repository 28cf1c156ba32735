#ifndef FIELDCHECK_H
#define FIELDCHECK_H

#include <QLocale>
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

// A number as a page's field shows it: fixed notation, never an exponent, in the fewest digits that
// read back as the same number; with `significant` > 0 rounded to that many digits first (a 32-bit
// parameter holds six). Minus zero shows as "0".
inline QString fieldText(double value, int significant = 0)
{
    if (significant > 0)
        value = QString::number(value, 'g', significant).toDouble();
    if (value == 0.0)
        value = 0.0;
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

#endif // FIELDCHECK_H
