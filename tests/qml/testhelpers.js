.pragma library

// The item of that object name in `item`'s tree, also below a control's contentItem (a popup's
// items are not among its children); null if none.
function findChild(item, name) {
    if (!item)
        return null
    if (item.objectName === name)
        return item
    var children = item.children !== undefined ? item.children : []
    for (var i = 0; i < children.length; ++i) {
        var found = findChild(children[i], name)
        if (found)
            return found
    }
    if (item.contentItem && item.contentItem !== item)
        return findChild(item.contentItem, name)
    return null
}
