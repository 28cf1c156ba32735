// The five-field point models share one list-model behaviour: role tables, role-to-field mapping,
// editing through the view and bounds. Each row of the tables runs against a fresh model holding
// one point added through the model's own operation.

#include "fence/geofencepolygon.h"
#include "fence/mapcirclelistmodel.h"
#include "fence/obstaclecircle.h"
#include "fence/rallypointmodule.h"
#include "survey/surveymultipointpolygon.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Texts = QMap<int, QString>;
using RoleNames = QHash<int, QByteArray>;

// One point at (12.5, 77.25), altitude "30", speed "4" where the model keeps a speed, radius "45"
// where it keeps a radius.
std::unique_ptr<QAbstractListModel> modelWithOnePoint(const QString &kind)
{
    // Both values are exact in binary, so their texts with 15 decimals end in zeros and can be
    // compared literally.
    const QGeoCoordinate at(12.5, 77.25);
    if (kind == QLatin1String("fence")) {
        auto m = std::make_unique<GeoFencePolygon>();
        m->addGeoFenceAsset(at, QStringLiteral("30"), QStringLiteral("4"), QStringLiteral("geofenceCoord"));
        // Returning the local pointer moves it and converts it to a pointer to the base class.
        // Deleting through that base is well defined, since QObject has a virtual destructor.
        return m;
    }
    if (kind == QLatin1String("rally")) {
        auto m = std::make_unique<RallyPointModule>();
        m->addRallyPointAsset(at, QStringLiteral("30"), QStringLiteral("4"), QStringLiteral("RPCoord"));
        return m;
    }
    if (kind == QLatin1String("obstacle circles")) {
        auto m = std::make_unique<ObstacleCircle>();
        m->addCircleAsset(at, QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("circle"));
        return m;
    }
    if (kind == QLatin1String("avoidance circles")) {
        auto m = std::make_unique<MapCircleListModel>();
        // This model takes the radius as a number and has no altitude. The 45 is still read back
        // through its role as the text "45".
        m->addMapCircleListModel(at, 45);
        return m;
    }
    // Every kind not matched above ends here, including a misspelt one, so a wrong name in a data
    // row would run against the survey model instead of stopping.
    auto m = std::make_unique<SurveyMultipointPolygon>();
    m->addSurveyMidCoordPolygonAsset(at, QStringLiteral("30"), QStringLiteral("Midcoord"));
    return m;
}

// Builds the expected role table from the names in role order. Numbering starts at 257, which is
// Qt::UserRole + 1, so a list of five ends at 261 and a list of four at 260. A name in the wrong
// place shifts the roles after it.
QHash<int, QByteArray> names(std::initializer_list<const char *> list)
{
    QHash<int, QByteArray> h;
    int role = 257;
    for (const char *n : list)
        h.insert(role++, n);
    return h;
}

} // namespace

// The aliases are needed because the macro would read the comma in QMap<int, QString> as
// separating two arguments. The declaration is what lets these types be used as test data columns.
Q_DECLARE_METATYPE(Texts)
Q_DECLARE_METATYPE(RoleNames)

class TestPointListModels : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the function with the _data suffix first, then runs the function of the same
    // name once for each row it added.
    void rolesReadTheirFields_data();
    void rolesReadTheirFields();
    void editingThroughTheView_data();
    void editingThroughTheView();
    void modelStaysConsistentWhileEdited_data();
    void modelStaysConsistentWhileEdited();
    void surveyHandlesNumberEachRun();
};

void TestPointListModels::rolesReadTheirFields_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RoleNames>("roleNames");
    QTest::addColumn<Texts>("texts");

    const QString lat = QStringLiteral("12.500000000000000");
    const QString lon = QStringLiteral("77.250000000000000");
    // Role 259 is the altitude and 260 the index, although the record keeps index before altitude.
    QTest::newRow("fence") << "fence"
                           << names({"fenceLatitude", "fenceLongitude", "fenceAltitude", "fenceIndex", "fenceSpeed"})
                           << Texts{{257, lat}, {258, lon}, {259, "30"}, {260, "1"}, {261, "4"}};
    QTest::newRow("rally") << "rally"
                           << names({"rallyLatitude", "rallyLongitude", "rallyAltitude", "rallyIndex", "rallySpeed"})
                           << Texts{{257, lat}, {258, lon}, {259, "30"}, {260, "1"}, {261, "4"}};
    QTest::newRow("survey handles") << "survey"
                                    << names({"surveyMidLatitude", "surveyMidLongitude", "surveyMidAltitude",
                                              "surveyMidIndex"})
                                    << Texts{{257, lat}, {258, lon}, {259, "30"}, {260, "1"}};
    QTest::newRow("obstacle circles") << "obstacle circles"
                                      << names({"circleLatitude", "circleLongitude", "circleAltitude", "circleIndex",
                                                "circleRadius"})
                                      << Texts{{257, lat}, {258, lon}, {259, "30"}, {260, "1"}, {261, "45"}};
    // Same role names, but the radius is role 259 and there is no altitude.
    QTest::newRow("avoidance circles") << "avoidance circles"
                                       << names({"circleLatitude", "circleLongitude", "circleRadius", "circleIndex"})
                                       << Texts{{257, lat}, {258, lon}, {259, "45"}, {260, "1"}};
}

void TestPointListModels::rolesReadTheirFields()
{
    QFETCH(QString, kind);
    QFETCH(RoleNames, roleNames);
    QFETCH(Texts, texts);
    auto model = modelWithOnePoint(kind);

    QCOMPARE(model->roleNames(), roleNames);
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex row = model->index(0, 0);
    // A row asked for its own children must answer 0, as the model is a flat list and not a tree.
    QCOMPARE(model->rowCount(row), 0);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QVariant v = model->data(row, it.key());
        // The type is checked as well as the text, because toString() would also turn a stored
        // number into a matching string and hide the difference.
        QCOMPARE(v.userType(), int(QMetaType::QString));
        QCOMPARE(v.toString(), it.value());
    }
    // 256 and 262 lie just outside the widest role range, 257 to 261. The display role has no
    // field behind it, so a plain view without a delegate for these roles would show no text.
    for (int role : {256, 262, int(Qt::DisplayRole)})
        QVERIFY2(!model->data(row, role).isValid(), qPrintable(QString::number(role)));
    // The four-field models end at 260, so for them 261 must be unknown too.
    if (!texts.contains(261))
        QVERIFY(!model->data(row, 261).isValid());
    // QAbstractListModel::index() returns an invalid index for a row that does not exist. These
    // two checks therefore reach data() the same way as the QModelIndex() below.
    QVERIFY(!model->data(model->index(1, 0), 257).isValid());
    QVERIFY(!model->data(model->index(-1, 0), 257).isValid());
    QVERIFY(!model->data(QModelIndex(), 257).isValid());
}

void TestPointListModels::editingThroughTheView_data()
{
    QTest::addColumn<QString>("kind");
    // The highest role the model knows. The test writes to it and then expects the role one above
    // it to be refused, so this number has to change when a field is added.
    QTest::addColumn<int>("lastRole");
    QTest::newRow("fence") << "fence" << 261;
    QTest::newRow("rally") << "rally" << 261;
    QTest::newRow("survey handles") << "survey" << 260;
    QTest::newRow("obstacle circles") << "obstacle circles" << 261;
    QTest::newRow("avoidance circles") << "avoidance circles" << 260;
}

void TestPointListModels::editingThroughTheView()
{
    QFETCH(QString, kind);
    QFETCH(int, lastRole);
    auto model = modelWithOnePoint(kind);
    const QModelIndex row = model->index(0, 0);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    // A number arrives as its own text, not re-formatted to 15 decimals.
    QVERIFY(model->setData(row, 12.5, 257));
    QCOMPARE(model->data(row, 257).toString(), QStringLiteral("12.5"));
    QCOMPARE(changed.count(), 1);
    // The first two signal arguments are the corners of the changed range, here the same row, and
    // the third lists the roles. Naming 257 alone lets a view update that one field.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), row);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), row);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{257});

    // The last role holds a different field depending on the model. For the obstacle circles it is
    // the radius, which is already "45", so this also shows that writing an equal text succeeds
    // and is announced.
    QVERIFY(model->setData(row, QStringLiteral("45"), lastRole));
    QCOMPARE(model->data(row, lastRole).toString(), QStringLiteral("45"));
    // The neighbouring field still has its 15 decimals, so an edit touches one field and leaves
    // the others unformatted.
    QCOMPARE(model->data(row, 258).toString(), QStringLiteral("77.250000000000000"));
    QCOMPARE(changed.count(), 2);

    // Emptying the spy lets the refused edits below be checked against a count of 0.
    changed.clear();
    // An invalid variant is refused and not stored as an empty text, so the "12.5" written earlier
    // has to survive.
    QVERIFY(!model->setData(row, QVariant(), 257));
    QVERIFY(!model->setData(row, QStringLiteral("x"), lastRole + 1));
    QVERIFY(!model->setData(row, QStringLiteral("x"), 256));
    QVERIFY(!model->setData(model->index(1, 0), QStringLiteral("x"), 257));
    QVERIFY(!model->setData(QModelIndex(), QStringLiteral("x"), 257));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model->data(row, 257).toString(), QStringLiteral("12.5"));
}

void TestPointListModels::modelStaysConsistentWhileEdited_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fence") << "fence";
    QTest::newRow("rally") << "rally";
    QTest::newRow("survey handles") << "survey";
    QTest::newRow("obstacle circles") << "obstacle circles";
    QTest::newRow("avoidance circles") << "avoidance circles";
}

// The item-model tester checks every insert, remove and reset announcement against the rows.
void TestPointListModels::modelStaysConsistentWhileEdited()
{
    QFETCH(QString, kind);
    auto model = modelWithOnePoint(kind);
    // The tester is attached when the model already has one row, and it watches every change from
    // then on. It is declared after the model so that it is destroyed while the model still
    // exists.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QGeoCoordinate a(1, 2), b(3, 4);
    // The edit functions belong to the concrete classes, so the base pointer is cast back to find
    // which one it is. Each branch must end with exactly one row, because the check after the
    // chain is shared.
    if (auto *fence = qobject_cast<GeoFencePolygon *>(model.get())) {
        fence->addGeoFenceAsset(a, "", "", "");
        // The row count here runs 1, 2, 3 with this insert between two rows, then 2 after the
        // removal, still 2 after the miss at 5, 0 after the clear and 1 with the home row.
        fence->addSurveyMidCoordPolygonAssetAtIndex(b, 1);
        fence->removeGeofenceAssetAtIndex(0);
        fence->removeGeofenceAssetAtIndex(5);
        fence->clearGeoFenceRows();
        fence->addGeoFenceHomeAsset(a, "", "", "");
    } else if (auto *rally = qobject_cast<RallyPointModule *>(model.get())) {
        rally->addRallyPointAsset(a, "", "", "");
        rally->removeRallyPointAtIndex(0);
        // A miss must not announce a removal, since the tester would then find the row count
        // unchanged.
        rally->removeRallyPointAtIndex(-1);
        rally->clearRallyPoint();
        rally->addRallyPointAsset(b, "", "", "");
    } else if (auto *circles = qobject_cast<ObstacleCircle *>(model.get())) {
        circles->addCircleAsset(a, "", "", "");
        circles->removeCircleAssetAtIndex(0);
        circles->removeCircleAssetAtIndex(4);
        circles->clearCircleData();
        // The home circle is accepted because nothing has been added since the clear.
        circles->addCircleHomeAsset(b, "", "", "");
    } else if (auto *avoid = qobject_cast<MapCircleListModel *>(model.get())) {
        avoid->addMapCircleListModel(a, 10);
        avoid->removeMapCircleAtIndex(0);
        avoid->removeMapCircleAtIndex(4);
        avoid->clearMapCircleModel();
        avoid->addMapCircleListModel(b, 10);
    } else {
        auto *handles = qobject_cast<SurveyMultipointPolygon *>(model.get());
        handles->addSurveyMidCoordPolygonAsset(a, "", "");
        handles->clearSurveyMidCoordPolygonModel();
        handles->addSurveyMidCoordPolygonAsset(b, "", "");
    }
    QCOMPARE(model->rowCount(), 1);
}

void TestPointListModels::surveyHandlesNumberEachRun()
{
    SurveyMultipointPolygon handles;
    QCOMPARE(handles.getSurveyMidLatitudeFromList(0), 0.0);
    // Two rows are added and cleared so that the counter has something to forget. Without a
    // restart the next three would be numbered "3", "4" and "5".
    handles.addSurveyMidCoordPolygonAsset(QGeoCoordinate(1, 1), "", "Midcoord");
    handles.addSurveyMidCoordPolygonAsset(QGeoCoordinate(2, 2), "", "Midcoord");
    handles.clearSurveyMidCoordPolygonModel();
    QCOMPARE(handles.getSurveyListCount(), 0);
    // Longitudes are twice the latitudes, so row 1 has -3.25 and -6.5. Mixing up the two getters
    // would show.
    for (double lat : {12.5, -3.25, 0.125})
        handles.addSurveyMidCoordPolygonAsset(QGeoCoordinate(lat, lat * 2), "", "Midcoord");
    QCOMPARE(handles.getSurveyListCount(), 3);
    QStringList indexes;
    for (int i = 0; i < 3; ++i)
        indexes << handles.data(handles.index(i, 0), SurveyMultipointPolygon::SurveyMidIndexRole).toString();
    QCOMPARE(indexes, QStringList({"1", "2", "3"}));
    QCOMPARE(handles.data(handles.index(0, 0), SurveyMultipointPolygon::SurveyMidLatitudeRole).toString(),
             QStringLiteral("12.500000000000000"));
    // The row keeps its latitude as text, and the getter gives it back as the number 12.5.
    QCOMPARE(handles.getSurveyMidLatitudeFromList(0), 12.5);
    QCOMPARE(handles.getSurveyMidLongitudeFromList(1), -6.5);
    // The two positions just outside the valid range of 0 to 2. Both give 0.0, as does the empty
    // model at the start.
    for (int bad : {-1, 3}) {
        QCOMPARE(handles.getSurveyMidLatitudeFromList(bad), 0.0);
        QCOMPARE(handles.getSurveyMidLongitudeFromList(bad), 0.0);
    }
}

QTEST_GUILESS_MAIN(TestPointListModels)
#include "tst_pointlistmodels.moc"
