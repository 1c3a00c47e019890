// SPDX-License-Identifier: Apache-2.0
#include "KitFixture.h"
#include "kit/EntryIds.h"

using namespace Qt::StringLiterals;

// What the rows' compact store must keep: every type's nulls and values, long texts, codes
// with many distinct values, texts stored once per column changed for one row only, and the
// values as read for the update that finds the row by all of them.
class RecordStoreTest : public KitFixture {
protected:
    static constexpr int kRows = 3000;
    static constexpr double kFirstEmployee = 800000;

    // kRows worker records: NUM_CUSS distinct ("CUSS<i>") except every third ("REPETIDO").
    void addManyWorkers() {
        database->exec(
            u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
            "NUM_CUSS, TIP_TRAB, VAL_TEPS) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "SELECT 'PRUEBA', '2024-03-01 08:30:00.000', 'A', ?, ? + i, 'C-1', "
            "CASE WHEN i % 3 = 0 THEN 'REPETIDO' ELSE 'CUSS' || i END, i % 7, i * 0.5 FROM n"_s,
            {kRows, company, kFirstEmployee});
    }

    QString cussOf(kit::SClientDataSet& ds, double employee) {
        const int row = ds.FindKey(u"COD_EMPL"_s, employee);
        return row < 0 ? u"<no existe>"_s : ds.AsStringAt(row, *ds.FieldByName(u"NUM_CUSS"_s));
    }
};

TEST_P(RecordStoreTest, EveryTypeKeepsItsNullsAndItsValues) {
    database->exec(
        u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "NUM_CUSS, ADJ_GUID, TIP_TRAB, OCU_PACI, VAL_TEPS, FEC_INRE) VALUES "
        "('PRUEBA', '2024-02-29 23:59:58.987', 'A', ?, 700001, 'N-1', '', 'Ñ', -32768, "
        "2147483647, -0.125, NULL), "
        "('PRUEBA', '2024-03-01 00:00:00.000', NULL, ?, 700002, 'N-2', NULL, NULL, NULL, NULL, "
        "NULL, '1999-12-31 12:00:00.000')"_s,
        {company, company});
    auto records = workers();
    records->Open();
    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, 700001.0));
    const auto field = [&](const QString& name) { return records->FieldByName(name); };
    EXPECT_FALSE(field(u"NUM_CUSS"_s)->IsNull()) << "an empty text is no null";
    EXPECT_EQ(field(u"NUM_CUSS"_s)->AsString(), u""_s);
    EXPECT_EQ(field(u"ADJ_GUID"_s)->AsString(), u"Ñ"_s);
    EXPECT_EQ(field(u"TIP_TRAB"_s)->AsInteger(), -32768);
    EXPECT_EQ(field(u"OCU_PACI"_s)->AsInteger(), 2147483647);
    EXPECT_EQ(field(u"VAL_TEPS"_s)->AsFloat(), -0.125);
    EXPECT_EQ(field(u"ACT_HORA"_s)->AsDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 987)));
    EXPECT_TRUE(field(u"FEC_INRE"_s)->IsNull());
    EXPECT_EQ(field(u"ACT_ESTA"_s)->AsString(), u"A"_s);

    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, 700002.0));
    for (const QString& name :
         {u"ACT_ESTA"_s, u"NUM_CUSS"_s, u"ADJ_GUID"_s, u"TIP_TRAB"_s, u"OCU_PACI"_s, u"VAL_TEPS"_s})
        EXPECT_TRUE(field(name)->IsNull()) << name.toStdString();
    EXPECT_EQ(field(u"FEC_INRE"_s)->AsDateTime(), QDateTime(QDate(1999, 12, 31), QTime(12, 0)));

    // Emptied and filled again, each type round-trips through the store and the server.
    records->Edit();
    field(u"FEC_INRE"_s)->Clear();
    field(u"ACT_ESTA"_s)->SetAsString(u"M"_s);
    field(u"VAL_TEPS"_s)->SetAsFloat(1e-300);
    field(u"OCU_PACI"_s)->SetAsInteger(-1);
    records->Post();
    EXPECT_TRUE(field(u"FEC_INRE"_s)->IsNull());
    EXPECT_EQ(field(u"VAL_TEPS"_s)->AsFloat(), 1e-300);
    auto fresh = workers();
    fresh->Open();
    ASSERT_TRUE(fresh->Locate(u"COD_EMPL"_s, 700002.0));
    EXPECT_TRUE(fresh->FieldByName(u"FEC_INRE"_s)->IsNull());
    EXPECT_EQ(fresh->FieldByName(u"ACT_ESTA"_s)->AsString(), u"M"_s);
    EXPECT_EQ(fresh->FieldByName(u"OCU_PACI"_s)->AsInteger(), -1);
}

TEST_P(RecordStoreTest, AFixedWidthTextShowsWithoutItsPaddingAsReadAndAfterAnEdit) {
    database->exec(
        u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "NIV_EDUC) VALUES ('PRUEBA', '2024-03-01 08:30:00.000', 'A', ?, 700005, 'F-1', 'Ñ')"_s,
        {company});
    auto records = workers();
    records->Open();
    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, 700005.0));
    kit::SField& level = *records->FieldByName(u"NIV_EDUC"_s);
    EXPECT_EQ(level.AsString(), u"Ñ"_s);

    const struct {
        QString typed;
        QString shown;
    } cases[] = {{u" "_s, u""_s}, {u"É"_s, u"É"_s}, {u"Ñ "_s, u"Ñ"_s}};
    for (const auto& c : cases) {
        records->Edit();
        level.SetAsString(c.typed);
        records->Post();
        EXPECT_FALSE(level.IsNull()) << c.typed.toStdString();
        EXPECT_EQ(level.AsString(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(level.Value().toString(), c.shown.leftJustified(2)) << c.typed.toStdString();
    }
    auto fresh = workers();
    fresh->Open();
    ASSERT_TRUE(fresh->Locate(u"COD_EMPL"_s, 700005.0));
    EXPECT_EQ(fresh->FieldByName(u"NIV_EDUC"_s)->AsString(), u"Ñ"_s);
}

TEST_P(RecordStoreTest, LongTextsArriveWhole) {
    const QString address = QString(u"ÑANDÚ ÁREA "_s).repeated(23).left(255);
    database->exec(
        u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "DIR_SUN1) VALUES ('PRUEBA', '2024-03-01 08:30:00.000', 'A', ?, 700003, 'L-1', ?)"_s,
        {company, address});
    auto records = workers();
    records->Open();
    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, 700003.0));
    EXPECT_EQ(records->FieldByName(u"DIR_SUN1"_s)->AsString(), address);

    // Longer than any column: a computed text of 80,000 characters.
    auto statement = dataSet(u"DtsPTemporal"_s, false);
    statement->SetCommandText(database->engine() == appserver::Engine::Sqlite
                                  ? u"SELECT replace(hex(zeroblob(40000)), '00', 'ñx') AS T"_s
                                  : u"SELECT repeat('ñx', 40000) AS T"_s);
    statement->Open();
    EXPECT_EQ(statement->FieldByName(u"T"_s)->AsString(), QString(u"ñx"_s).repeated(40000));
}

TEST_P(RecordStoreTest, StoredValuesAreTheFieldsValuesAsHeld) {
    database->exec(
        u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "NUM_CUSS, ADJ_GUID, TIP_TRAB, OCU_PACI, VAL_TEPS, FEC_INRE) VALUES "
        "('PRUEBA', '2024-02-29 23:59:58.987', 'A', ?, 700001, 'N-1', '', 'Ñ', -32768, "
        "2147483647, -0.125, NULL), "
        "('PRUEBA', '2024-03-01 00:00:00.000', NULL, ?, 700002, 'N-2', NULL, NULL, NULL, NULL, "
        "NULL, '1999-12-31 12:00:00.000')"_s,
        {company, company});
    auto records = workers();
    records->AddCalcField(u"DtfEco"_s, kit::FieldType::Text, 10);
    records->OnCalcFields = [](kit::SClientDataSet& ds) {
        ds.FieldByName(u"DtfEco"_s)
            ->SetAsString(u"<"_s + ds.FieldByName(u"NRO_CONT"_s)->AsString());
    };
    records->Open();
    using Kind = kit::SClientDataSet::StoredValue::Kind;
    for (int row = 0; row < records->RecordCount(); ++row) {
        for (const QString& name : {u"ACT_HORA"_s, u"ACT_ESTA"_s, u"COD_EMPL"_s, u"NRO_CONT"_s,
                                    u"NUM_CUSS"_s, u"ADJ_GUID"_s, u"TIP_TRAB"_s, u"OCU_PACI"_s,
                                    u"VAL_TEPS"_s, u"FEC_INRE"_s, u"DtfEco"_s}) {
            SCOPED_TRACE(u"%1 of row %2"_s.arg(name).arg(row).toStdString());
            const kit::SField& field = *records->FieldByName(name);
            const kit::SClientDataSet::StoredValue stored = records->StoredAt(row, field);
            const QVariant value = records->ValueAt(row, field);
            switch (stored.kind) {
                case Kind::Null:
                    EXPECT_TRUE(value.isNull());
                    break;
                case Kind::Text:
                    EXPECT_EQ(QString::fromUtf8(stored.text), records->AsStringAt(row, field));
                    break;
                case Kind::Integer:
                    EXPECT_EQ(stored.integer, value.toLongLong());
                    break;
                case Kind::Real:
                    EXPECT_EQ(stored.real, value.toDouble());
                    break;
                case Kind::WallClock:
                    EXPECT_EQ(appserver::WallClock::toDateTime(stored.integer), value.toDateTime());
                    break;
                case Kind::Other:
                    ADD_FAILURE() << "a value of the rows is read as held";
            }
            EXPECT_EQ(stored.kind == Kind::Null, value.isNull());
        }
    }
    EXPECT_EQ(records->StoredAt(0, *records->FieldByName(u"NRO_CONT"_s)).text, "N-1")
        << "fixed text without its padding";
    EXPECT_EQ(records->StoredAt(1, *records->FieldByName(u"DtfEco"_s)).text, "<N-2")
        << "computed for the row read";
    records->Edit();
    EXPECT_EQ(records->StoredAt(records->RecNo() - 1, *records->FieldByName(u"NUM_CUSS"_s)).kind,
              Kind::Other)
        << "the record being edited is read as its field gives it";
    records->Cancel();
}

TEST_P(RecordStoreTest, ShortTextsThatDifferInOneByteStayApart) {
    // Every length a short text is packed in, and one past it, each text differing from its
    // neighbours in its first, middle or last byte only.
    QStringList texts{u""_s};
    for (int n = 1; n <= 17; ++n) {
        const QString same(n, u'x');
        const QString less = same.left(n - 1);
        texts << same << less + u'y' << u'y' + less << same.left(n / 2) + u'y' + less.mid(n / 2)
              << u"Ñ"_s.repeated(n);
    }
    texts.removeDuplicates();
    // Each text twice, the second time after all the others: found again, not kept anew.
    const int rows = int(2 * texts.size());
    for (int i = 0; i < rows; ++i)
        database->exec(
            u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
            "NUM_CUSS) VALUES ('PRUEBA', '2024-03-01 08:30:00.000', 'A', ?, ?, 'S-1', ?)"_s,
            {company, 710000 + i, texts.at(i % texts.size())});
    auto records = workers();
    records->Open();
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(cussOf(*records, 710000 + i), texts.at(i % texts.size())) << i;
}

TEST_P(RecordStoreTest, CodesWithManyDistinctValuesAreFoundAndOrdered) {
    addManyWorkers();
    auto records = workers();
    records->Open();
    ASSERT_EQ(
        records->RecordCount(),
        database->value(u"SELECT COUNT(*) FROM NM_PESUN WHERE COD_EMPR = ?"_s, {company}).toInt());
    ASSERT_GT(records->RecordCount(), kRows);
    for (const int i : {1, 2, 1234, kRows - 1}) {
        ASSERT_TRUE(records->Locate(u"NUM_CUSS"_s, u"CUSS%1"_s.arg(i))) << i;
        EXPECT_EQ(records->FieldByName(u"COD_EMPL"_s)->AsFloat(), kFirstEmployee + i);
    }
    ASSERT_TRUE(records->Locate(u"NUM_CUSS"_s, u"REPETIDO"_s));
    EXPECT_EQ(records->FieldByName(u"COD_EMPL"_s)->AsFloat(), kFirstEmployee + 3);
    EXPECT_FALSE(records->Locate(u"NUM_CUSS"_s, u"CUSS%1"_s.arg(kRows)));

    records->SortBy(u"NUM_CUSS"_s);
    const kit::SField& cuss = *records->FieldByName(u"NUM_CUSS"_s);
    for (int row = 1; row < records->RecordCount(); ++row)
        ASSERT_LE(records->AsStringAt(row - 1, cuss), records->AsStringAt(row, cuss)) << row;
    // Descending, the numbers come first from the largest and the nulls last.
    records->SortBy(u"VAL_TEPS"_s, false);
    const kit::SField& amount = *records->FieldByName(u"VAL_TEPS"_s);
    for (int row = 1; row < records->RecordCount(); ++row) {
        const QVariant before = records->ValueAt(row - 1, amount);
        const QVariant after = records->ValueAt(row, amount);
        if (after.isNull()) continue;
        ASSERT_FALSE(before.isNull()) << row;
        ASSERT_GE(before.toDouble(), after.toDouble()) << row;
    }
}

TEST_P(RecordStoreTest, AColumnOfTensOfThousandsOfDistinctTextsIsReadSearchedAndOrdered) {
    // T1 to T65999, then T0 to T4000 again: the column's ids outgrow one and two bytes, and the
    // repeats come after the column has stopped keeping its texts once.
    auto texts = dataSet(u"DtsPTemporal"_s, false);
    texts->SetCommandText(
        database->engine() == appserver::Engine::Sqlite
            ? u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
              "SELECT i AS N, 'T' || (i % 66000) AS T FROM n ORDER BY i"_s
            : u"SELECT i AS N, 'T' || (i % 66000) AS T FROM generate_series(1, 70000) AS i "
              "ORDER BY i"_s);
    texts->Open();
    ASSERT_EQ(texts->RecordCount(), 70000);
    const kit::SField& number = *texts->FieldByName(u"N"_s);
    const kit::SField& text = *texts->FieldByName(u"T"_s);
    for (const int n : {1, 255, 256, 257, 32768, 32769, 65535, 65536, 65537, 66000, 66005, 70000})
        EXPECT_EQ(texts->AsStringAt(n - 1, text), u"T%1"_s.arg(n % 66000)) << n;
    for (const int n : {5, 4000, 40000, 65999}) {
        ASSERT_TRUE(texts->Locate(u"T"_s, u"T%1"_s.arg(n))) << n;
        EXPECT_EQ(number.AsInteger(), n) << "the first row holding the text";
    }
    EXPECT_FALSE(texts->Locate(u"T"_s, u"T66000"_s));

    texts->SortBy(u"T"_s);
    for (int row = 1; row < texts->RecordCount(); ++row)
        ASSERT_LE(texts->AsStringAt(row - 1, text), texts->AsStringAt(row, text)) << row;
    ASSERT_TRUE(texts->Locate(u"T"_s, u"T5"_s));
    const int first = texts->RecNo();
    EXPECT_EQ(texts->AsStringAt(first, text), u"T5"_s) << "its repeat stands next to it";
}

TEST_P(RecordStoreTest, ATextStoredOnceChangesForTheEditedRowOnly) {
    addManyWorkers();
    auto records = workers();
    records->SetAutoApply(false);
    records->Open();
    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, kFirstEmployee + 6));
    records->Edit();
    records->FieldByName(u"NUM_CUSS"_s)->SetAsString(u"CAMBIADO"_s);
    EXPECT_EQ(cussOf(*records, kFirstEmployee + 9), u"REPETIDO"_s) << "while editing";
    records->Post();
    EXPECT_EQ(records->FieldByName(u"NUM_CUSS"_s)->OldValue().toString(), u"REPETIDO"_s);
    for (const double other : {3.0, 9.0, 2997.0})
        EXPECT_EQ(cussOf(*records, kFirstEmployee + other), u"REPETIDO"_s) << other;
    EXPECT_EQ(cussOf(*records, kFirstEmployee + 6), u"CAMBIADO"_s);
    EXPECT_TRUE(records->Locate(u"NUM_CUSS"_s, u"CAMBIADO"_s));

    records->CancelUpdates();
    EXPECT_EQ(cussOf(*records, kFirstEmployee + 6), u"REPETIDO"_s);
    EXPECT_EQ(records->ChangeCount(), 0);
}

TEST_P(RecordStoreTest, TheUpdateFindsTheRowByTheValuesAsRead) {
    database->exec(
        u"INSERT INTO NM_PESUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, NRO_CONT, "
        "NUM_CUSS, VAL_TEPS, TIP_TRAB, FEC_INRE, DIR_SUN1) VALUES ('PRUEBA', "
        "'2024-02-29 23:59:58.987', 'A', ?, 700004, 'U-1', 'ORIGINAL', 0.1, 21, NULL, 'JR. Ñ')"_s,
        {company});
    auto records = workers();
    records->SetAutoApply(false);
    records->Open();
    ASSERT_TRUE(records->Locate(u"COD_EMPL"_s, 700004.0));
    // Two edits before applying: the update still compares with what was read first.
    for (const QString& value : {u"PRIMERO"_s, u"SEGUNDO"_s}) {
        records->Edit();
        records->FieldByName(u"NUM_CUSS"_s)->SetAsString(value);
        records->FieldByName(u"VAL_TEPS"_s)->SetAsFloat(0.3);
        records->Post();
    }
    EXPECT_EQ(records->FieldByName(u"NUM_CUSS"_s)->OldValue().toString(), u"ORIGINAL"_s);
    EXPECT_EQ(records->ApplyUpdates(0), 0);
    EXPECT_EQ(
        database->value(u"SELECT NUM_CUSS FROM NM_PESUN WHERE COD_EMPL = 700004"_s).toString(),
        u"SEGUNDO"_s);

    // Changed behind the dataset's back, the row is refused and keeps its pending change.
    records->Edit();
    records->FieldByName(u"NUM_CUSS"_s)->SetAsString(u"TERCERO"_s);
    records->Post();
    database->exec(u"UPDATE NM_PESUN SET DIR_SUN1 = 'OTRA' WHERE COD_EMPL = 700004"_s);
    EXPECT_THROW(records->ApplyUpdates(0), kit::EReconcileError);
    EXPECT_EQ(records->UpdateStatus(), kit::TUpdateStatus::usModified);
    EXPECT_FALSE(records->RecordError().isEmpty());
}

DIZ_ON_BOTH_ENGINES(RecordStoreTest);

TEST(EntryIdsTest, IdsKeepTheirValuesWhenAnAppendOrAnAssignmentWidensThem) {
    kit::EntryIds ids;
    for (quint32 id = 0; id < 200; ++id) ids.push_back(id);
    ids.set(7, 300);
    ids.resize(250);
    ids.set(249, 70000);
    ids.push_back(5);
    ASSERT_EQ(ids.size(), 251u);
    for (size_t row = 0; row < 200; ++row) EXPECT_EQ(ids[row], row == 7 ? 300u : row) << row;
    for (size_t row = 200; row < 249; ++row) EXPECT_EQ(ids[row], 0u) << "added rows hold null";
    EXPECT_EQ(ids[249], 70000u);
    EXPECT_EQ(ids[250], 5u);
}

// A value read without a QVariant is the one stored, in the kind its column holds.
TEST(RecordStoreStoredTest, EachTypeIsReadAsItIsStored) {
    using appserver::FieldType;
    using Kind = kit::StoredValue::Kind;
    kit::RecordStore store;
    store.begin({{u"T"_s, FieldType::Text},
                 {u"F"_s, FieldType::FixedText},
                 {u"I"_s, FieldType::Integer},
                 {u"R"_s, FieldType::Float},
                 {u"D"_s, FieldType::DateTime},
                 {u"B"_s, FieldType::Blob}});
    const qint64 reading =
        appserver::WallClock::fromDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 987)));
    store.addText(0, "ÑANDÚ");
    store.addText(1, "AB  ");
    store.addInteger(2, -7);
    store.addFloat(3, 2.5);
    store.addDateTime(4, reading);
    store.addBytes(5, QByteArray("xy"));
    store.endRow();
    for (int column = 0; column < 6; ++column) store.addNull(column);
    store.endRow();
    store.finishLoading();

    EXPECT_EQ(store.stored(0, 0).kind, Kind::Text);
    EXPECT_EQ(QString::fromUtf8(store.stored(0, 0).text), u"ÑANDÚ"_s);
    EXPECT_EQ(store.stored(0, 1).text, QByteArrayView("AB  ")) << "fixed text keeps its padding";
    EXPECT_EQ(store.stored(0, 2).kind, Kind::Integer);
    EXPECT_EQ(store.stored(0, 2).integer, -7);
    EXPECT_EQ(store.stored(0, 3).kind, Kind::Real);
    EXPECT_EQ(store.stored(0, 3).real, 2.5);
    EXPECT_EQ(store.stored(0, 4).kind, Kind::WallClock);
    EXPECT_EQ(store.stored(0, 4).integer, reading);
    EXPECT_EQ(store.stored(0, 5).kind, Kind::Other) << "a blob is read as a QVariant";
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(store.stored(1, column).kind, Kind::Null) << "column " << column;
}
