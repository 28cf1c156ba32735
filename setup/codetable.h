#ifndef CODETABLE_H
#define CODETABLE_H

#include <QStringList>

#include <optional>

// A setup page's list: the label shown at each position and the parameter code it stands for. Pages map
// positions to codes and cached codes back to positions through the same table.
struct CodeTableEntry
{
    const char *label;
    int code;
};

template <size_t N>
QStringList codeTableLabels(const CodeTableEntry (&table)[N])
{
    QStringList labels;
    for (const CodeTableEntry &e : table)
        labels << QString::fromLatin1(e.label);
    return labels;
}

// The code at a list position; nothing for a position outside the list.
template <size_t N>
std::optional<int> codeTableCode(const CodeTableEntry (&table)[N], int position)
{
    if (position < 0 || position >= int(N))
        return std::nullopt;
    return table[position].code;
}

// The first position of a code, -1 when the list has none.
template <size_t N>
int codeTablePosition(const CodeTableEntry (&table)[N], int code)
{
    for (int i = 0; i < int(N); ++i) {
        if (table[i].code == code)
            return i;
    }
    return -1;
}

#endif // CODETABLE_H
