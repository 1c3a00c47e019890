#include "DialogFixture.h"

using namespace Qt::StringLiterals;

namespace {

// A lookup button of the worker record as the user finds it: its statement with the company
// code written where %1 stands, its titles, variables and destinations, the dialog's caption.
struct ButtonCase {
    const char* button;
    QStringList statement;
    QStringList titles;
    QStringList variables;
    QStringList destinations;
    QString caption;
};

const QString kValores = u" Lista de Valores"_s;
const QString kValoresB = u" Lista de Valores "_s;
const QString kEntidades = u" Lista de Entidades"_s;

QStringList line(const char* statement) { return {QString::fromUtf8(statement)}; }

const ButtonCase kButtons[] = {
    {"VPFEmpleado",
     line("SELECT a.cod_empl, a.nro_cont, b.ape_empl, b.nom_empl FROM nm_contr a, bi_emple b "
          "WHERE b.cod_empr = a.cod_empr AND b.cod_empl = a.cod_empl   AND a.ind_acti <> 'I'   "
          "AND a.cod_empr = %1"),
     {u"Identificación"_s, u"Contrato"_s, u"Apellidos"_s, u"Nombres"_s},
     {u"cod_empl"_s, u"nro_cont"_s},
     {u"COD_EMPL"_s, u"NRO_CONT"_s},
     kValores},
    {"VPFTipTrab",
     line("SELECT COD_TTRA, DES_TTRA FROM BI_TIPTR WHERE COD_EMPR = %1"),
     {u"Tipo"_s, u"Descripción"_s},
     {u"COD_TTRA"_s},
     {u"TIP_TRAB"_s},
     kValores},
    {"VPFOcupacion",
     line("SELECT COD_OCUP, OCU_PACI FROM BI_TIPOC WHERE COD_EMPR = %1"),
     {u"Código"_s, u"Descripción"_s},
     {u"COD_OCUP"_s},
     {u"OCU_PACI"_s},
     kValores},
    {"VPFTNomi",
     line("SELECT COD_TNOM, NOM_TNOM FROM NM_TNOMI WHERE COD_EMPR = %1"),
     {u"Código"_s, u"Descripción"_s},
     {u"COD_TNOM"_s},
     {u"COD_TNOM"_s},
     kValores},
    {"VPFGrupoPrototipo",
     line("SELECT COD_GPRO, NOM_GPRO FROM NM_GPROT WHERE COD_EMPR = %1"),
     {u"Código"_s, u"Descripción"_s},
     {u"COD_GPRO"_s},
     {u"COD_GPRO"_s},
     kValores},
    {"VPFldTipoContrato",
     line("SELECT TIP_CONT, DES_TICO FROM NM_DTCSU WHERE COD_EMPR = %1"),
     {u"Tipo Contrato"_s, u"Descripción"_s},
     {u"TIP_CONT"_s},
     {u"TIP_CONT"_s},
     kValores},
    {"VPFldSituacionTrabjador",
     line("SELECT SIT_TRAB, DES_TRAB FROM NM_DSTSU WHERE COD_EMPR = %1"),
     {u"Situación del Trabajador"_s, u"Descripción"_s},
     {u"SIT_TRAB"_s},
     {u"SIT_TRAB"_s},
     kValores},
    {"VPFldNivelEducativo",
     line("SELECT NIV_EDUC, DES_EDUC FROM NM_DNESU WHERE COD_EMPR = %1"),
     {u"Nivel Educatico"_s, u"Descripción"_s},
     {u"NIV_EDUC"_s},
     {u"NIV_EDUC"_s},
     kValores},
    {"VPFldRelacionLaboral",
     line("SELECT REG_LABO, DES_LABO FROM NM_DRLSU WHERE COD_EMPR = %1"),
     {u"Régimen Laboral"_s, u"Descripción"_s},
     {u"REG_LABO"_s},
     {u"REG_LABO"_s},
     kValores},
    {"VPFldConvenioTributacion",
     line("SELECT CON_DOTR, DES_DOTR FROM NM_DCESU WHERE COD_EMPR = %1"),
     {u"Convenio Tributación"_s, u"Descripción"_s},
     {u"CON_DOTR"_s},
     {u"CON_DOTR"_s},
     kValores},
    {"VPFldSituacionEspecial",
     line("SELECT SIT_ESPT, DES_ESPT FROM NM_DSESU WHERE COD_EMPR = %1"),
     {u"Situacion Especial"_s, u"Descripción"_s},
     {u"SIT_ESPT"_s},
     {u"SIT_ESPT"_s},
     kValores},
    {"VPFidDTfTipoMarcacion",
     line("SELECT TIP_MARC, DES_MARC FROM NM_DTMSU WHERE COD_EMPR = %1"),
     {u"Tipo Marcación"_s, u"Descripción"_s},
     {u"TIP_MARC"_s},
     {u"TIP_MARC"_s},
     kValores},
    {"VPFldDtfCategoriaOcupacional",
     line("SELECT CAT_OCEM, DES_OCEM FROM NM_DCOSU WHERE COD_EMPR = %1"),
     {u"Categoria Ocupacional"_s, u"Descripción"_s},
     {u"CAT_OCEM"_s},
     {u"CAT_OCEM"_s},
     kValores},
    {"VPFldDtfPerioricidadRemuneracion",
     line("SELECT PER_REMU, DES_REMU FROM NM_DPRSU WHERE COD_EMPR = %1"),
     {u"Periodicidad Remuneración"_s, u"Descripción"_s},
     {u"PER_REMU"_s},
     {u"PER_REMU"_s},
     kValores},
    {"VPField1",
     line("SELECT TIP_PAGO, DES_PAGO FROM NM_DTPSU WHERE COD_EMPR = %1"),
     {u"Tipo de Pago"_s, u"Descripción"_s},
     {u"TIP_PAGO"_s},
     {u"TIP_PAGO"_s},
     kValores},
    {"VPFldcod_enti",
     {u"SELECT COD_ENTI, NOM_ENTI, TIP_ENTI "_s, u"FROM NM_ENTID "_s, u"WHERE COD_EMPR = %1"_s,
      u"  AND TIP_ENTI IN ('APV')"_s, u"  AND COD_SUCU = 0"_s},
     {u"Código"_s, u"Nombre"_s, u"Tipo"_s},
     {u"cod_enti"_s},
     {u"EPS_CODI"_s},
     kEntidades},
    {"VPFldRegPens",
     {u"SELECT DISTINCT COD_ENTI, NOM_ENTI "_s, u"FROM NM_ENTID "_s, u"WHERE COD_EMPR = %1"_s,
      u"  AND TIP_ENTI = 'AFP'"_s, u"  AND COD_SUCU = 0"_s},
     {u"Código"_s, u"Nombre"_s},
     {u"cod_enti"_s},
     {u"REG_PENS"_s},
     kEntidades},
    {"VPFldRucDede",
     line("SELECT COD_TERC, NOM_TERC, APE_TERC FROM GN_TERCE WHERE COD_EMPR = %1"),
     {u"Tercero"_s, u"Nombres"_s, u"Apellidos"_s},
     {u"COD_TERC"_s},
     {u"RUC_DEDE"_s},
     kValoresB},
    {"VPFldAceDede",
     line("SELECT COD_ACTI, DES_ACTI FROM NM_AEPER WHERE COD_EMPR = %1"),
     {u"Actividad"_s, u"Descripción"_s},
     {u"COD_ACTI"_s},
     {u"ACE_DEDE"_s},
     kValoresB},
    {"VPFldRucDere",
     line("SELECT COD_TERC, NOM_TERC, APE_TERC FROM GN_TERCE WHERE COD_EMPR = %1"),
     {u"Tercero"_s, u"Nombres"_s, u"Apellidos"_s},
     {u"COD_TERC"_s},
     {u"RUC_DERE"_s},
     kValoresB},
    {"VPFldAceDere",
     line("SELECT COD_ACTI, DES_ACTI FROM NM_AEPER WHERE COD_EMPR = %1"),
     {u"Actividad"_s, u"Descripción"_s},
     {u"COD_ACTI"_s},
     {u"ACE_DERE"_s},
     kValoresB},
};

bool enabledByState(const ButtonCase& c) {
    return qstrcmp(c.button, "VPFldcod_enti") == 0 || qstrcmp(c.button, "VPFldRegPens") == 0;
}

bool insertOnly(const ButtonCase& c) { return qstrcmp(c.button, "VPFEmpleado") == 0; }

class LookupsTest : public DialogFixture {
protected:
    kit::TVPField& button(const char* name) const {
        auto* found = form->findChild<kit::TVPField*>(QString::fromLatin1(name));
        if (!found) throw std::logic_error(std::string("no button ") + name);
        return *found;
    }

    // Clicks every button on the record in its present state, expecting each to list the
    // company's rows under its definition.
    void expectDefinitions(int company) {
        for (const ButtonCase& c : kButtons) {
            SCOPED_TRACE(c.button);
            if (insertOnly(c) != (workers().State() == kit::TDataSetState::dsInsert)) continue;
            kit::TVPField& lookup = button(c.button);
            lookupsShown = 0;
            titles.clear();
            lookup.click();
            ASSERT_EQ(lookupsShown, 1);
            EXPECT_EQ(titles.value(0), c.caption);
            QStringList statement;
            for (const QString& text : c.statement) statement.append(text.arg(company));
            EXPECT_EQ(lookup.SQL(), statement);
            EXPECT_EQ(lookup.Titulos(), c.titles);
            EXPECT_EQ(lookup.Variables(), c.variables);
            EXPECT_EQ(lookup.Destino(), c.destinations);
            EXPECT_EQ(lookup.DataBaseName(), u"DBVelmar"_s);
            EXPECT_EQ(lookup.DataSet(), &workers());
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }
};

TEST_F(LookupsTest, BrowsingNoButtonOpensItsList) {
    open();
    ASSERT_EQ(workers().State(), kit::TDataSetState::dsBrowse);
    for (const ButtonCase& c : kButtons) {
        SCOPED_TRACE(c.button);
        kit::TVPField& lookup = button(c.button);
        EXPECT_EQ(lookup.isEnabled(), !enabledByState(c));
        lookup.click();
    }
    EXPECT_EQ(lookupsShown, 0);
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsBrowse);
}

TEST_F(LookupsTest, EveryButtonListsTheCurrentCompanysRowsUnderItsDefinition) {
    const WorkerKey worker = arrangeWorker(0, u"EPS_AFIL = 'S', DES_DEEN = 'S', DES_DERE = 'S'"_s);
    open();
    goTo(worker);
    workers().Edit();
    expectDefinitions(kCompany);
    workers().Cancel();
    workers().Insert();
    expectDefinitions(kCompany);
    workers().Cancel();

    // The definition is rebuilt at every click: another company's code follows at once.
    selectCompany(kOtherCompany);
    ASSERT_FALSE(workers().IsEmpty());
    workers().Edit();
    field("EPS_AFIL").SetAsString(u"S"_s);
    expectDefinitions(kOtherCompany);
    workers().Cancel();
    workers().Insert();
    expectDefinitions(kOtherCompany);
    workers().Cancel();
}

TEST_F(LookupsTest, AcceptedRowFillsTheCodeThroughItsCheck) {
    const WorkerKey worker = arrangeWorker(0, u"TIP_CONT = '01'"_s);
    open();
    goTo(worker);
    // Added behind the in-memory catalog's back: listed by the lookup, unknown to the check.
    database->exec(
        u"INSERT INTO NM_DTCSU (COD_EMPR, TIP_CONT, DES_TICO, DES_ABRE) "
        u"VALUES (1, 'ZZ', 'NUEVO', 'NUEVO')"_s);
    workers().Edit();

    onLookup = [this](QDialog&) { acceptRow(u"TIP_CONT"_s, u"02"_s); };
    form->VPFldTipoContrato->click();
    EXPECT_EQ(field("TIP_CONT").AsString(), u"02"_s);
    EXPECT_EQ(field("DtfNmbTipoContrato").AsString(), u"A TIEMPO PARCIAL"_s);
    EXPECT_EQ(form->DBETIP_CONT->text(), u"02"_s);
    EXPECT_TRUE(messages.isEmpty());

    onLookup = [this](QDialog&) { acceptRow(u"TIP_CONT"_s, u"ZZ"_s); };
    form->VPFldTipoContrato->click();
    EXPECT_EQ(messages, QStringList{u"Tipo Contrato NO existe en Base de Datos..."_s});
    EXPECT_EQ(field("TIP_CONT").AsString(), u"02"_s);
    EXPECT_EQ(workers().State(), kit::TDataSetState::dsEdit);
}

TEST_F(LookupsTest, EmployeeLookupWorksOnlyOnANewRecordAndListsActiveContracts) {
    const WorkerKey worker = arrangeWorker(0, u"TIP_CONT = '01'"_s);
    open();
    goTo(worker);
    workers().Edit();
    form->VPFEmpleado->click();
    EXPECT_EQ(lookupsShown, 0);
    workers().Cancel();

    const auto activeContracts = [this] {
        return database
            ->value(
                u"SELECT COUNT(*) FROM nm_contr a, bi_emple b WHERE b.cod_empr = a.cod_empr "
                u"AND b.cod_empl = a.cod_empl AND a.cod_empr = 1 AND a.ind_acti <> 'I'"_s)
            .toInt();
    };
    struct Listed {
        double employee;
        QString contract;
    };
    QList<Listed> chosen;
    int inactive = -1;
    const auto pick = [&](int row) {
        return [&, row](QDialog&) {
            kit::SClientDataSet& list = rows();
            inactive = 0;
            for (list.First(); !list.Eof(); list.Next())
                inactive += database
                                ->value(
                                    u"SELECT COUNT(*) FROM nm_contr WHERE cod_empr = 1 AND "
                                    u"cod_empl = ? AND nro_cont = ? AND ind_acti = 'I'"_s,
                                    {list.FieldByName(u"cod_empl"_s)->AsFloat(),
                                     list.FieldByName(u"nro_cont"_s)->Value()})
                                .toInt();
            list.SetRecNo(row + 1);
            chosen.append({list.FieldByName(u"cod_empl"_s)->AsFloat(),
                           list.FieldByName(u"nro_cont"_s)->AsString().trimmed()});
            accept();
        };
    };

    workers().Insert();
    onLookup = pick(0);
    form->VPFEmpleado->click();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(listed, activeContracts());
    EXPECT_EQ(inactive, 0);
    EXPECT_EQ(field("COD_EMPL").AsFloat(), chosen[0].employee);
    EXPECT_EQ(field("NRO_CONT").AsString().trimmed(), chosen[0].contract);
    EXPECT_FALSE(field("COD_INTE").IsNull()) << "the pair was checked against the contracts";

    // Another choice replaces both halves; a cancelled one keeps the pair.
    onLookup = pick(1);
    form->VPFEmpleado->click();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(field("COD_EMPL").AsFloat(), chosen[1].employee);
    EXPECT_EQ(field("NRO_CONT").AsString().trimmed(), chosen[1].contract);
    onLookup = nullptr;
    form->VPFEmpleado->click();
    EXPECT_EQ(field("COD_EMPL").AsFloat(), chosen[1].employee);
    EXPECT_EQ(field("NRO_CONT").AsString().trimmed(), chosen[1].contract);
}

TEST_F(LookupsTest, F4OrCtrlDownOnACodeEditOpensItsLookup) {
    const WorkerKey worker = arrangeWorker(0, u"TIP_CONT = '01'"_s);
    open();
    goTo(worker);
    showTab(form->TabSheet1);
    workers().Edit();
    EXPECT_TRUE(form->VPFldTipoContrato->toolTip().contains(u"F4"_s));

    onLookup = [this](QDialog&) {
        chooseRow(u"TIP_CONT"_s, u"03"_s);
        QTest::keyClick(Captura->findChild<QWidget*>(u"DBGrid1"_s), Qt::Key_Return);
    };
    form->DBETIP_CONT->setFocus();
    QTest::keyClick(form->DBETIP_CONT, Qt::Key_F4);
    EXPECT_EQ(lookupsShown, 1);
    EXPECT_EQ(field("TIP_CONT").AsString(), u"03"_s);

    onLookup = [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
    form->DBESIT_TRAB->setFocus();
    QTest::keyClick(form->DBESIT_TRAB, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(lookupsShown, 2);
    EXPECT_EQ(titles.value(1), kValores);
    EXPECT_EQ(field("TIP_CONT").AsString(), u"03"_s);
}

}  // namespace
