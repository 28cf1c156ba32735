// Moving assets and the nodes their moves leave: the moves by name, the trail, the edit through
// setData, the role tables and the publication in a QML context.

#include "sync/assetlistmodel.h"
#include "sync/nodemodel.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Follows a named asset through AssetListModel and checks what each move leaves behind.
// createAsset adds a row, while addAsset finds the first row of that name, gives it a new place
// and angle, and records the old ones as a row of the NodeModel that the list owns. The asset's
// own trail grows along with it and is read through HistoryDataRole. An edit through setData moves
// the asset in the same way but adds no node. The remaining tests pin the role numbers and drive
// the model from QML.
const QGeoCoordinate kA(18.5, 73.8);
const QGeoCoordinate kB(18.6, 73.9);
const QGeoCoordinate kC(18.7, 74.0);

// Arguments of one addAsset call, packed in a map so that a data row can hold a list of calls. ind
// ends up in the node left behind, not in the asset.
QVariantMap move(const QGeoCoordinate &c, int angle, const QString &name, int ind)
{
    return {{"coord", QVariant::fromValue(c)}, {"angle", angle}, {"name", name}, {"ind", ind}};
}

// Expected content of one NodeModel row: place and angle from before the move, ind from the move
// itself.
QVariantMap node(const QGeoCoordinate &c, int angle, int ind)
{
    return {{"coord", QVariant::fromValue(c)}, {"angle", angle}, {"ind", ind}};
}

using Coords = QList<QGeoCoordinate>;

// The coordinates of a "historyData" value, each of which must hold one.
Coords trailOf(const QVariant &value)
{
    Coords out;
    for (const QVariant &v : value.toList()) {
        // value() would quietly turn a foreign type into an invalid coordinate, so the type is
        // checked first. The out-of-range coordinate returned instead equals none of the expected
        // trails, and its list of one is too short for the size check in setData.
        if (v.userType() != qMetaTypeId<QGeoCoordinate>())
            return Coords{QGeoCoordinate(-99, -99)};
        out << v.value<QGeoCoordinate>();
    }
    return out;
}
} // namespace

class TestAssetListModel : public QObject
{
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void setData_data();
    void setData();
    void roles();
    void publishedInContext();
};

void TestAssetListModel::moves_data()
{
    QTest::addColumn<QGeoCoordinate>("start");
    QTest::addColumn<QVariantList>("moves");
    QTest::addColumn<QVariantList>("results");
    QTest::addColumn<QGeoCoordinate>("coordinate");
    QTest::addColumn<int>("angle");
    QTest::addColumn<Coords>("history");
    QTest::addColumn<QVariantList>("nodes");

    // A refused move leaves the asset, its trail and the nodes as they were.
    QTest::newRow("unknown name") << kA << QVariantList{move(kB, 90, "M", 7)} << QVariantList{false} << kA << 0
                                  << Coords({kA}) << QVariantList{};
    QTest::newRow("names are case-sensitive") << kA << QVariantList{move(kB, 90, "n", 7)} << QVariantList{false}
                                              << kA << 0 << Coords({kA}) << QVariantList{};
    // The node says where the asset stood, kA at angle 0, with the 7 of the move. The trail ends
    // with the new place, kB.
    QTest::newRow("one move") << kA << QVariantList{move(kB, 90, "N", 7)} << QVariantList{true} << kB << 90
                              << Coords({kA, kB}) << QVariantList{node(kA, 0, 7)};
    // Nodes lag the asset by one move: the second holds kB and 90, set by the first move, beside
    // its own ind of 8.
    QTest::newRow("two moves") << kA << QVariantList{move(kB, 90, "N", 7), move(kC, 180, "N", 8)}
                               << QVariantList{true, true} << kC << 180 << Coords({kA, kB, kC})
                               << QVariantList{node(kA, 0, 7), node(kB, 90, 8)};
    // An invalid start never enters the trail, but the node keeps where the asset was.
    QTest::newRow("created invalid") << QGeoCoordinate() << QVariantList{move(kB, 45, "N", 3)} << QVariantList{true}
                                     << kB << 45 << Coords({kB}) << QVariantList{node(QGeoCoordinate(), 0, 3)};
    // Once the asset has moved on, the invalid stop is missing from the trail, but its node
    // remains with the angle of 10 set there.
    QTest::newRow("moved to invalid") << kA << QVariantList{move(QGeoCoordinate(), 10, "N", 1), move(kB, 20, "N", 2)}
                                      << QVariantList{true, true} << kB << 20
                                      << Coords({kA, kB})
                                      << QVariantList{node(kA, 0, 1), node(QGeoCoordinate(), 10, 2)};
}

void TestAssetListModel::moves()
{
    QFETCH(QGeoCoordinate, start);
    QFETCH(QVariantList, moves);
    QFETCH(QVariantList, results);
    QFETCH(QGeoCoordinate, coordinate);
    QFETCH(int, angle);
    QFETCH(Coords, history);
    QFETCH(QVariantList, nodes);

    AssetListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(model.createAsset(start, QColor(Qt::red), QStringLiteral("N")));
    // A second asset of the same name is never the one that moves.
    QVERIFY(model.createAsset(kC, QColor(Qt::blue), QStringLiteral("N")));
    QCOMPARE(inserted.count(), 2);
    // Argument 1 of rowsInserted is the first new row: the duplicate name was accepted and
    // appended as row 1.
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);

    // Created after the two inserts, so that it records what the moves alone cause.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    int expectedChanges = 0;
    for (int i = 0; i < moves.size(); ++i) {
        const QVariantMap m = moves.at(i).toMap();
        QCOMPARE(model.addAsset(m.value("coord").value<QGeoCoordinate>(), m.value("angle").toInt(),
                                m.value("name").toString(), m.value("ind").toInt()),
                 results.at(i).toBool());
        // A refused move must stay silent, so it does not raise the expected number of signals.
        expectedChanges += results.at(i).toBool() ? 1 : 0;
    }
    QCOMPARE(changed.count(), expectedChanges);
    // The arguments are first index, last index and roles: a move reports row 0 alone, not the
    // second asset of that name.
    for (const QList<QVariant> &args : changed) {
        QCOMPARE(args.at(0).toModelIndex().row(), 0);
        QCOMPARE(args.at(1).toModelIndex().row(), 0);
        QCOMPARE(args.at(2).value<QVector<int>>(), QVector<int>{AssetListModel::AssetDataRole});
    }

    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, AssetListModel::AssetDataRole).value<QGeoCoordinate>(), coordinate);
    QCOMPARE(model.data(first, AssetListModel::AngleDataRole).toInt(), angle);
    QCOMPARE(trailOf(model.data(first, AssetListModel::HistoryDataRole)), history);
    // The row number; the ind values of the moves must not show up here.
    QCOMPARE(model.data(first, AssetListModel::IndexDataRole).toInt(), 0);
    const QModelIndex second = model.index(1);
    QCOMPARE(trailOf(model.data(second, AssetListModel::HistoryDataRole)), Coords({kC}));
    QCOMPARE(model.data(second, AssetListModel::ColorDataRole).value<QColor>(), QColor(Qt::blue));

    NodeModel *trail = model.nodeModel();
    // One node for each accepted move, oldest first.
    QCOMPARE(trail->rowCount(), nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        const QVariantMap n = nodes.at(i).toMap();
        const QModelIndex at = trail->index(i);
        QCOMPARE(trail->data(at, NodeModel::NodeDataRole).value<QGeoCoordinate>(), n.value("coord").value<QGeoCoordinate>());
        QCOMPARE(trail->data(at, NodeModel::AngleDataRole).toInt(), n.value("angle").toInt());
        QCOMPARE(trail->data(at, NodeModel::IndexDataRole).toInt(), n.value("ind").toInt());
    }
}

void TestAssetListModel::setData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QGeoCoordinate>("coordinate");
    QTest::addColumn<int>("angle");
    // Counts earlier places without the current one. The asset goes from kC to kA before the edit,
    // so a refused edit leaves 1 (kC) and an accepted one makes it 2 (kC, kA).
    QTest::addColumn<int>("historySize");

    // The place and angle reach the asset; the 9 has nowhere to go, as setData adds no node.
    const QVariant toB = QVariant::fromValue(Data{kB, 30, 9});
    QTest::newRow("a move") << 0 << int(AssetListModel::AssetDataRole) << toB << true << kB << 30 << 2;
    // Not a Data: the asset lands nowhere with angle 0, its old place kept in the trail.
    QTest::newRow("not a move") << 0 << int(AssetListModel::AssetDataRole) << QVariant(QStringLiteral("junk")) << true
                                << QGeoCoordinate() << 0 << 2;
    QTest::newRow("a coordinate is no move") << 0 << int(AssetListModel::AssetDataRole) << QVariant::fromValue(kC)
                                             << true << QGeoCoordinate() << 0 << 2;
    // AssetDataRole alone can be edited: with the right value under another role, or an angle
    // under its own role, the asset stays at kA with angle 15.
    QTest::newRow("name role") << 0 << int(AssetListModel::NameDataRole) << toB << false << kA << 15 << 1;
    QTest::newRow("angle role") << 0 << int(AssetListModel::AngleDataRole) << QVariant(90) << false << kA << 15 << 1;
    QTest::newRow("row past the end") << 1 << int(AssetListModel::AssetDataRole) << toB << false << kA << 15 << 1;
    QTest::newRow("invalid index") << -1 << int(AssetListModel::AssetDataRole) << toB << false << kA << 15 << 1;
}

void TestAssetListModel::setData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(QGeoCoordinate, coordinate);
    QFETCH(int, angle);
    QFETCH(int, historySize);

    AssetListModel model;
    model.createAsset(kC, QColor(Qt::green), QStringLiteral("N"));
    // Gives the asset an earlier place and leaves the single node that the last check expects to
    // find unchanged.
    QVERIFY(model.addAsset(kA, 15, QStringLiteral("N"), 4));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // An index of the model's own kind, past its rows.
    AssetListModel longer;
    longer.createAsset(kA, QColor(), QStringLiteral("x"));
    longer.createAsset(kA, QColor(), QStringLiteral("y"));
    // A list model returns an invalid index for a row it does not have, which would merely repeat
    // the invalid-index case. Row 1 is therefore taken from the two-row model, so that setData has
    // to compare the row with its own count.
    const QModelIndex at = row < 0 ? QModelIndex() : (row < model.rowCount() ? model.index(row) : longer.index(row));

    QCOMPARE(model.setData(at, value, role), result);
    QCOMPARE(changed.count(), result ? 1 : 0);
    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, AssetListModel::AssetDataRole).value<QGeoCoordinate>(), coordinate);
    QCOMPARE(model.data(first, AssetListModel::AngleDataRole).toInt(), angle);
    // The history holds every earlier place, the current one follows it.
    QCOMPARE(trailOf(model.data(first, AssetListModel::HistoryDataRole)).size(), historySize + 1);
    QCOMPARE(model.data(first, AssetListModel::IndexDataRole).toInt(), 0);
    QCOMPARE(model.data(first, AssetListModel::NameDataRole).toString(), QStringLiteral("N"));
    // setData adds no node.
    QCOMPARE(model.nodeModel()->rowCount(), 1);
}

void TestAssetListModel::roles()
{
    AssetListModel model;
    // The numbers are spelled out because later checks use them directly. Qt::UserRole is 256, so
    // the asset roles start at UserRole + 1 and the node roles at UserRole + 100; QML finds them
    // by the names.
    const QHash<int, QByteArray> assetRoles{{257, "nameData"},  {258, "assetData"}, {259, "historyData"},
                                            {260, "angleData"}, {261, "colorData"}, {262, "indexData"}};
    QCOMPARE(model.roleNames(), assetRoles);
    const QHash<int, QByteArray> nodeRoles{{356, "nodeData"}, {357, "angleData"}, {358, "indexData"}};
    QCOMPARE(model.nodeModel()->roleNames(), nodeRoles);
    // The type must be known under the plain name Data and lead to the same id that QVariant uses
    // for it.
    QCOMPARE(QMetaType::type("Data"), qMetaTypeId<Data>());

    model.createAsset(kA, QColor(Qt::red), QStringLiteral("N"));
    // Also creates node row 0, so the node checks below fail on the role and not for want of a
    // row.
    QVERIFY(model.addAsset(kB, 5, QStringLiteral("N"), 1));
    QCOMPARE(model.data(model.index(0), 257).toString(), QStringLiteral("N"));
    QCOMPARE(model.data(model.index(0), 261).value<QColor>(), QColor(Qt::red));
    // 256 and 263 lie just outside the asset roles 257 to 262, and all three lie outside the node
    // roles 356 to 358.
    for (const int role : {int(Qt::DisplayRole), 256, 263}) {
        QVERIFY(!model.data(model.index(0), role).isValid());
        QVERIFY(!model.nodeModel()->data(model.nodeModel()->index(0), role).isValid());
    }
    QVERIFY(!model.data(QModelIndex(), 257).isValid());
    QVERIFY(!model.nodeModel()->data(QModelIndex(), 356).isValid());
    QVERIFY(!model.nodeModel()->data(model.nodeModel()->index(1), 356).isValid());
    // The parent is ignored: the row count is the same below an item as at the top.
    QCOMPARE(model.rowCount(model.index(0)), 1);
    QCOMPARE(model.nodeModel()->rowCount(model.index(0)), 1);
}

void TestAssetListModel::publishedInContext()
{
    QQmlEngine engine;
    // The engine is the parent and deletes the model; the node model in turn hangs on the asset
    // model, so both live as long as the context that names them.
    auto *model = new AssetListModel(&engine);
    QCOMPARE(model->nodeModel()->parent(), model);
    model->setContextProperties(QStringLiteral("Assets"), QStringLiteral("Nodes"), engine.rootContext());
    // A null context has to be accepted without being used.
    model->setContextProperties(QStringLiteral("Other"), QStringLiteral("OtherNodes"), nullptr);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("Assets")).value<QObject *>(), model);
    QCOMPARE(engine.rootContext()->contextProperty(QStringLiteral("Nodes")).value<QObject *>(),
             static_cast<QObject *>(model->nodeModel()));
    // Added after publishing: the context holds the model itself, so QML sees the new row.
    model->createAsset(kA, QColor(Qt::red), QStringLiteral("N"));

    // QML counts the assets and moves one by name.
    QQmlComponent component(&engine);
    // The order in which the two bindings run does not matter, since addAsset moves an existing
    // row and leaves rowCount at 1. The coordinate is built in QML, so this also covers its
    // conversion to the C++ argument.
    component.setData("import QtQuick 2.0\n"
                      "import QtPositioning 5.15\n"
                      "QtObject {\n"
                      "  property int assets: Assets.rowCount()\n"
                      "  property bool moved: Assets.addAsset(QtPositioning.coordinate(18.6, 73.9), 12, 'N', 3)\n"
                      "}\n",
                      QUrl());
    // create() hands the object to the caller. Declared last, the pointer deletes it before the
    // component and the engine go.
    QScopedPointer<QObject> object(component.create());
    // create() returns null when the QML does not compile, for instance if the positioning import
    // cannot be found; the error text then says why.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("assets").toInt(), 1);
    QCOMPARE(object->property("moved").toBool(), true);
    QCOMPARE(model->data(model->index(0), AssetListModel::AngleDataRole).toInt(), 12);
    // A move made from QML leaves a node just as one from C++ does.
    QCOMPARE(model->nodeModel()->rowCount(), 1);
}

QTEST_MAIN(TestAssetListModel)
#include "tst_assetlistmodel.moc"
