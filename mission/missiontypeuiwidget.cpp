#include "mission/missiontypeuiwidget.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<MissionTypeItem> &roles()
{
    static const TextRoleTable<MissionTypeItem> table{
        {MissionTypeUiWidget::TitleNameRole, "titleName", &MissionTypeItem::getTitle, &MissionTypeItem::setTitle},
        {MissionTypeUiWidget::MinMaxRangeRole, "minMaxRange", &MissionTypeItem::getRange, &MissionTypeItem::setRange},
        {MissionTypeUiWidget::ParamValRole, "paramVal", &MissionTypeItem::getValue, &MissionTypeItem::setValue},
        {MissionTypeUiWidget::CurrentUnitRole, "currentUnit", &MissionTypeItem::getUnit, &MissionTypeItem::setUnit},
    };
    return table;
}
} // namespace

MissionTypeUiWidget::MissionTypeUiWidget(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MissionTypeUiWidget::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_missionTypeItemsList.size();
}

QVariant MissionTypeUiWidget::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_missionTypeItemsList, index, role);
}

bool MissionTypeUiWidget::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_missionTypeItemsList, index, value, role, true);
}

QHash<int, QByteArray> MissionTypeUiWidget::roleNames() const
{
    return roles().roleNames();
}
