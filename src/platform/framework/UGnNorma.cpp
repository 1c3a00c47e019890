#include "UGnNorma.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CsvExportSink.h"
#include "ErrorDisplay.h"
#include "FilterClause.h"
#include "FrameworkError.h"
#include "HostApplication.h"
#include "QbeStatement.h"
#include "SessionVariables.h"
#include "TVRDBQbe.h"
#include "XlsxExportSink.h"
#include "error/ShortValue.h"
#include "kit/SDCOMConnection.h"
#include "kit/SDataSource.h"
#include "kit/widgets/DialogRunner.h"
#include "kit/widgets/PendingChanges.h"
#include "kit/widgets/ReconcileDialog.h"
#include "kit/widgets/TVNavegador.h"
#include "kit/widgets/TVNotas.h"
#include "kit/widgets/TVelmarDBgrid.h"

using namespace Qt::StringLiterals;

namespace framework {
namespace {

const QString companyColumn = u"COD_EMPR"_s;
const QString companyParameter = u"P_COD_EMPR"_s;
const char* captionProperty = "caption";

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text,
                        const QString& themeIcon, QStyle::StandardPixmap fallback,
                        const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setIcon(QIcon::fromTheme(themeIcon, parent->style()->standardIcon(fallback)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    return button;
}

QAction* menuAction(QMenu* menu, const QString& name, const QString& text,
                    const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    return action;
}

// Qt shows only an entry's first key beside it; an entry that answers to more names them
// all, each as Qt names it in the user's language, as it names the others' keys.
void showKeys(QAction* action, const QList<QKeySequence>& keys) {
    QStringList names;
    for (const QKeySequence& key : keys) names.append(key.toString(QKeySequence::NativeText));
    action->setText(action->text() + u'\t' + names.join(u", "_s));
}

bool editando(const kit::SClientDataSet& dataSet) {
    return dataSet.State() == kit::TDataSetState::dsEdit ||
           dataSet.State() == kit::TDataSetState::dsInsert;
}

// Conditions written " AND c1 AND c2" joined to a statement: the first opens its WHERE
// unless it has one.
QString joined(const QString& statement, QString conditions) {
    if (conditions.isEmpty()) return statement;
    if (!QbeStatement::hasWhere(statement)) conditions.replace(0, 5, u" WHERE "_s);
    return QbeStatement::join(statement, conditions);
}

}  // namespace

TfrmFormaMaestro::TfrmFormaMaestro(QWidget* parent)
    : QWidget(parent),
      DCOMCnction(new kit::SDCOMConnection(this, u"DCOMCnction"_s)),
      dtsFrm(new kit::SDataSource(this, u"dtsFrm"_s)),
      QryGnUempr(new kit::SClientDataSet(this, u"QryGnUempr"_s)) {
    setObjectName(u"frmFormaMaestro"_s);
    QryGnUempr->SetProviderName(u"DtsPGnUempr"_s);
    QryGnUempr->SetRemoteServer(DCOMCnction);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(u"MainMenu"_s);
    layout->setMenuBar(MainMenu);
    Archivo1 = MainMenu->addMenu(u"&Archivo"_s);
    Archivo1->setObjectName(u"Archivo1"_s);
    Imprimir1 = menuAction(Archivo1, u"Imprimir1"_s, u"&Imprimir…"_s, QKeySequence::Print);
    Imprimir3 = menuAction(Archivo1, u"Imprimir3"_s, u"&Vista preliminar…"_s);
    PrepararPgina1 = menuAction(Archivo1, u"PrepararPgina1"_s, u"Preparar &página…"_s);
    Archivo1->addSeparator();
    ExportarExcel1 = menuAction(Archivo1, u"ExportarExcel1"_s, u"Exportar a &Excel (.xlsx)…"_s);
    ExportarCsv1 = menuAction(Archivo1, u"ExportarCsv1"_s, u"Exportar a &CSV…"_s);
    Archivo1->addSeparator();
    Conciliar1 =
        menuAction(Archivo1, u"Conciliar1"_s, u"C&onciliar un cambio rechazado por el servidor…"_s);
    Archivo1->addSeparator();
    Salir1 = menuAction(Archivo1, u"Salir1"_s, u"&Salir"_s);
    // The record's keys, shown in the menu. Esc also cancels from the detail panel, after it
    // has dropped what was typed in an edit; the menu shows it beside Ctrl+Z.
    Registro1 = MainMenu->addMenu(u"&Registro"_s);
    Registro1->setObjectName(u"Registro1"_s);
    Nuevo1 = menuAction(Registro1, u"Nuevo1"_s, u"&Nuevo"_s, QKeySequence(u"Ctrl+N"_s));
    Guardar1 = menuAction(Registro1, u"Guardar1"_s, u"&Guardar"_s);
    Guardar1->setShortcuts({QKeySequence(u"Ctrl+S"_s), QKeySequence(Qt::Key_F10)});
    showKeys(Guardar1, Guardar1->shortcuts());
    Cancelar1 =
        menuAction(Registro1, u"Cancelar1"_s, u"&Cancelar cambios"_s, QKeySequence(u"Ctrl+Z"_s));
    showKeys(Cancelar1, {Cancelar1->shortcut(), QKeySequence(Qt::Key_Escape)});
    Registro1->addSeparator();
    Consultar1 =
        menuAction(Registro1, u"Consultar1"_s, u"C&onsultar…"_s, QKeySequence(u"Ctrl+F"_s));
    m_menuCampos = MainMenu->addMenu(u"&Campos"_s);
    m_menuCampos->setObjectName(u"MnuCampos"_s);
    m_menuCampos->setToolTipsVisible(true);

    // The company, by its whole name, at the right of the menus: the tool bar keeps its width
    // for the commands and the quick search.
    auto* empresa = new QWidget(MainMenu);
    auto* empresaLayout = new QHBoxLayout(empresa);
    empresaLayout->setContentsMargins(0, 1, 4, 1);
    auto* empresaLabel = new QLabel(u"Empresa:"_s, empresa);
    cmbEmpresa = new QComboBox(empresa);
    cmbEmpresa->setObjectName(u"cmbEmpresa"_s);
    cmbEmpresa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbEmpresa->setToolTip(u"Empresa con la que se trabaja"_s);
    empresaLabel->setBuddy(cmbEmpresa);
    empresaLayout->addWidget(empresaLabel);
    empresaLayout->addWidget(cmbEmpresa);
    MainMenu->setCornerWidget(empresa, Qt::TopRightCorner);

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(u"ToolBarFrm"_s);
    m_toolBar->setIconSize(QSize(16, 16));
    DBQbe1 = new TVRDBQbe(m_toolBar);
    DBQbe1->setObjectName(u"DBQbe1"_s);
    m_toolBar->addWidget(DBQbe1);
    VNavegadorFrm = new kit::TVNavegador(m_toolBar);
    VNavegadorFrm->setObjectName(u"VNavegadorFrm"_s);
    m_toolBar->addWidget(VNavegadorFrm);
    edtBuscar = new QLineEdit(m_toolBar);
    edtBuscar->setObjectName(u"edtBuscar"_s);
    edtBuscar->setClearButtonEnabled(true);
    edtBuscar->setMinimumWidth(fontMetrics().horizontalAdvance(u'M') * 14);
    m_accionBuscar = m_toolBar->addWidget(edtBuscar);
    m_accionBuscar->setVisible(false);
    m_toolBar->addSeparator();
    spbPreview =
        toolButton(m_toolBar, u"spbPreview"_s, u"Vista previa"_s, u"document-print-preview"_s,
                   QStyle::SP_FileDialogContentsView, u"Vista preliminar del reporte"_s);
    spbReporte = toolButton(m_toolBar, u"spbReporte"_s, u"Imprimir"_s, u"document-print"_s,
                            QStyle::SP_FileDialogDetailedView, u"Imprimir el reporte"_s);
    spbExportar = toolButton(m_toolBar, u"spbExportar"_s, u"Exportar"_s, u"document-save-as"_s,
                             QStyle::SP_DialogSaveButton,
                             u"Exportar los registros y sus detalles a Excel o CSV"_s);
    auto* exportMenu = new QMenu(spbExportar);
    exportMenu->addAction(ExportarExcel1);
    exportMenu->addAction(ExportarCsv1);
    spbExportar->setMenu(exportMenu);
    spbExportar->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(spbPreview);
    m_toolBar->addWidget(spbReporte);
    m_toolBar->addWidget(spbExportar);
    NotasVelmar = new kit::TVNotas(m_toolBar);
    NotasVelmar->setObjectName(u"NotasVelmar"_s);
    NotasVelmar->setToolTip(u"Notas / Alertas"_s);
    m_toolBar->addWidget(NotasVelmar);
    m_toolBar->addSeparator();
    spbSalir = toolButton(m_toolBar, u"spbSalir"_s, u"Salir"_s, u"application-exit"_s,
                          QStyle::SP_DialogCloseButton, u"Cerrar el programa"_s);
    m_toolBar->addWidget(spbSalir);
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(u"SplitterFrm"_s);
    m_splitter->setChildrenCollapsible(false);
    DBGFrm = new kit::TVelmarDBgrid(m_splitter);
    DBGFrm->setObjectName(u"DBGFrm"_s);
    connect(DBGFrm, &kit::TVelmarDBgrid::ColumnLayoutChanged, this,
            [this] { m_columnasCambiadas = true; });
    DBGFrm->SetReadOnly(true);
    // The arrows go from worker to worker; Tab goes on to the worker's record, as in the rest
    // of the form, instead of through the grid's many columns.
    DBGFrm->setTabKeyNavigation(false);
    DBGFrm->SetColorFilaA(QColor(255, 255, 255));
    DBGFrm->SetColorFilaB(QColor(238, 243, 250));
    DBGFrm->SetColorFoco(palette().color(QPalette::Highlight));
    DBGFrm->setMinimumHeight(90);
    DBGFrm->OnKeyPress = [this](kit::TVelmarDBgrid&, QChar& key) {
        DBGFrmKeyPress(key);
        // The grid edits nothing itself: Esc there cancels the record, as the menu says.
        if (key == QChar(char16_t(27)) && Cancelar1->isEnabled()) {
            cancelarCambios();
            key = QChar();
        }
    };
    m_scrollBox = new QScrollArea(m_splitter);
    m_scrollBox->setObjectName(u"ScrollBox"_s);
    m_scrollBox->setWidgetResizable(true);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    m_scrollBox->setFocusPolicy(Qt::NoFocus);  // Tab stops on the record's fields, not around them
    m_splitter->addWidget(DBGFrm);
    m_splitter->addWidget(m_scrollBox);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    layout->addWidget(m_splitter, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"StatusBarFrm"_s);
    m_statusBar->setSizeGripEnabled(false);
    m_estadoEmpresa = new QLabel(m_statusBar);
    m_estadoFiltro = new QLabel(m_statusBar);
    m_estadoFiltro->setObjectName(u"lblFiltro"_s);
    m_estadoFiltro->setTextFormat(Qt::PlainText);
    btnQuitarFiltro = new QToolButton(m_statusBar);
    btnQuitarFiltro->setObjectName(u"btnQuitarFiltro"_s);
    btnQuitarFiltro->setText(u"Quitar filtro"_s);
    btnQuitarFiltro->setToolTip(u"Mostrar otra vez todos los registros de la empresa"_s);
    btnQuitarFiltro->setAutoRaise(true);
    m_estadoRegistro = new QLabel(m_statusBar);
    m_estadoRegistro->setObjectName(u"lblRegistro"_s);
    m_statusBar->addPermanentWidget(m_estadoEmpresa, 1);
    m_statusBar->addPermanentWidget(m_estadoFiltro);
    m_statusBar->addPermanentWidget(btnQuitarFiltro);
    m_statusBar->addPermanentWidget(m_estadoRegistro);
    layout->addWidget(m_statusBar);

    for (QObject* report : {static_cast<QObject*>(spbPreview), static_cast<QObject*>(spbReporte),
                            static_cast<QObject*>(Imprimir1), static_cast<QObject*>(Imprimir3)})
        report->setProperty("enabled", false);

    // What the user starts shows its own errors; a data change raises into the code that
    // changed the data.
    const auto action = [this](void (TfrmFormaMaestro::*handler)()) {
        return [this, handler] { ErrorDisplay::Run([this, handler] { (this->*handler)(); }); };
    };
    connect(cmbEmpresa, &QComboBox::currentIndexChanged, this, [this] {
        ErrorDisplay::Run([this] {
            if (cambioDeEmpresaConfirmado()) cmbEmpresaChange();
        });
    });
    connect(Conciliar1, &QAction::triggered, this, action(&TfrmFormaMaestro::conciliarRegistro));
    connect(dtsFrm, &kit::SDataSource::DataChange, this,
            [this](kit::SField* field) { dtsFrmDataChange(field); });
    connect(dtsFrm, &kit::SDataSource::StateChange, this, [this] { mostrarEstado(); });
    connect(spbPreview, &QToolButton::clicked, this, action(&TfrmFormaMaestro::spbPreviewClick));
    connect(spbReporte, &QToolButton::clicked, this, action(&TfrmFormaMaestro::spbReporteClick));
    connect(Imprimir1, &QAction::triggered, this, action(&TfrmFormaMaestro::Imprimir1Click));
    connect(Imprimir3, &QAction::triggered, this, action(&TfrmFormaMaestro::Imprimir3Click));
    connect(PrepararPgina1, &QAction::triggered, this,
            action(&TfrmFormaMaestro::PrepararPgina1Click));
    connect(ExportarExcel1, &QAction::triggered, this,
            action(&TfrmFormaMaestro::pedirExportacionXlsx));
    connect(ExportarCsv1, &QAction::triggered, this,
            action(&TfrmFormaMaestro::pedirExportacionCsv));
    connect(Salir1, &QAction::triggered, this, &TfrmFormaMaestro::salir);
    connect(Nuevo1, &QAction::triggered, this, action(&TfrmFormaMaestro::nuevo));
    connect(Guardar1, &QAction::triggered, this, action(&TfrmFormaMaestro::guardar));
    connect(Cancelar1, &QAction::triggered, this, action(&TfrmFormaMaestro::cancelarCambios));
    connect(Consultar1, &QAction::triggered, DBQbe1, &QToolButton::click);
    connect(spbSalir, &QToolButton::clicked, this, &TfrmFormaMaestro::salir);
    connect(m_menuCampos, &QMenu::aboutToShow, this, &TfrmFormaMaestro::menuCamposAboutToShow);
    connect(btnQuitarFiltro, &QToolButton::clicked, this, action(&TfrmFormaMaestro::quitarFiltro));
    connect(edtBuscar, &QLineEdit::textEdited, this,
            [this](const QString& text) { ErrorDisplay::Run([&] { buscar(text); }); });
    connect(edtBuscar, &QLineEdit::returnPressed, DBGFrm, [this] { DBGFrm->setFocus(); });
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
    guardarColumnas();
    // The children go after this part of the object: nothing they signal may reach it then.
    disconnect(dtsFrm, nullptr, this, nullptr);
    disconnect(cmbEmpresa, nullptr, this, nullptr);
    DBGFrm->OnKeyPress = nullptr;
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet()) {
        dataSet->OnReconcileError = nullptr;
        dataSet->BeforeScroll = nullptr;
        for (const kit::SClientDataSet::TDetail& detail : dataSet->Details())
            detail.dataSet->OnReconcileError = nullptr;
    }
    // The worker dataset belongs to the module: it gets back the statement it came with.
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet(); dataSet && m_sentenciaTomada)
        dataSet->SetCommandText(m_sentenciaDiseno);
}

void TfrmFormaMaestro::FormCreate() {
    DCOMCnction->SetServerGUID(gStServerGUID);
    DCOMCnction->SetServerName(gStServerName);
    conectar();
    if (gStCodiUsua.isEmpty()) gStCodiUsua = DCOMCnction->AppServer().user();

    DBGFrm->SetDataSource(dtsFrm);
    VNavegadorFrm->SetDataSource(dtsFrm);
    NotasVelmar->SetDataSource(dtsFrm);
    NotasVelmar->SetUsuario(gStCodiUsua);
    NotasVelmar->SetCampoLlave(gStCampoLlave);
    if (!gStNombProg.isNull()) NotasVelmar->SetNombreForma(gStNombProg.toQString());
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet(); dataSet && DBQbe1->Dataset() != dataSet)
        DBQbe1->SetDataset(dataSet);

    // A save refused because somebody else changed the record, or one of its details' rows,
    // is shown to the user at once.
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet()) {
        const auto reconcile = [this](kit::SClientDataSet& refused) {
            kit::ReconcileDialog::Run(refused, this);
        };
        dataSet->OnReconcileError = reconcile;
        for (const kit::SClientDataSet::TDetail& detail : dataSet->Details())
            detail.dataSet->OnReconcileError = reconcile;
        // Another record drops the details read for this one: staying keeps the cursor.
        dataSet->BeforeScroll = [this](kit::SClientDataSet& moving) {
            if (!kit::resolveDetailsPendingChanges(moving, this)) Abort();
        };
    }
    construirMenuCampos();
    cargarEmpresas();
    mostrarEstado();
    leerColumnas();
}

// Where the user's arrangement of the master grid is kept: per program and per user.
QString TfrmFormaMaestro::claveColumnas() const {
    const QString programa = gStNombProg.isNull() ? objectName() : gStNombProg.toQString();
    return u"%1/%2/%3"_s.arg(programa, DBGFrm->objectName(),
                             gStCodiUsua.isEmpty() ? u"_"_s : gStCodiUsua);
}

QSettings& TfrmFormaMaestro::preferencias() {
    static QSettings settings(u"DIzUvidu"_s, u"Preferencias"_s);
    return settings;
}

void TfrmFormaMaestro::leerColumnas() {
    const QStringList layout = preferencias().value(claveColumnas()).toStringList();
    if (!layout.isEmpty()) DBGFrm->SetColumnLayout(layout);
    m_columnasCambiadas = false;
}

void TfrmFormaMaestro::guardarColumnas() {
    if (!m_columnasCambiadas) return;
    m_columnasCambiadas = false;
    preferencias().setValue(claveColumnas(), DBGFrm->ColumnLayout());
    preferencias().sync();
}

void TfrmFormaMaestro::conectar() {
    if (DCOMCnction->Connected()) return;
    if (gStParSrv.trimmed().isEmpty())
        throw FrameworkError(u"No se indicó el servidor de datos con el que trabajar"_s);
    DCOMCnction->Open(gStParSrv, gStParUsu, gStParPas);
}

void TfrmFormaMaestro::cargarEmpresas() {
    const QSignalBlocker blocker(cmbEmpresa);
    cmbEmpresa->clear();
    QryGnUempr->Close();
    QryGnUempr->Open();

    // The names of the same companies, in one statement: the server answers only those the
    // session user may reach.
    kit::SClientDataSet nombres(nullptr, u"QryGnEmpreNombres"_s);
    nombres.SetProviderName(u"DtsGnEmpre"_s);
    nombres.SetRemoteServer(DCOMCnction);
    nombres.SetCommandText(u"SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE"_s);
    nombres.Open();

    const kit::SField* codigo = QryGnUempr->FieldByName(companyColumn);
    for (int row = 0; row < QryGnUempr->RecordCount(); ++row) {
        const int empresa = QryGnUempr->ValueAt(row, *codigo).toInt();
        const QString nombre = nombres.Locate(companyColumn, empresa)
                                   ? nombres.FieldByName(u"NOM_EMPR"_s)->AsString()
                                   : u"Empresa %1"_s.arg(empresa);
        cmbEmpresa->addItem(u"%1 - %2"_s.arg(empresa).arg(nombre), empresa);
        cmbEmpresa->setItemData(cmbEmpresa->count() - 1, nombre, Qt::ToolTipRole);
    }
    QryGnUempr->Close();

    // The host's company must be one of the user's: another one would be worked on unseen.
    const QString pedida = gStParEmp.trimmed();
    bool ok = false;
    const int sesion = pedida.toInt(&ok);
    const int index = ok ? cmbEmpresa->findData(sesion) : -1;
    if (!pedida.isEmpty() && index < 0)
        throw FrameworkError(u"El usuario %1 no puede trabajar con la empresa %2"_s.arg(
            gStCodiUsua, platform::shortValue(pedida)));
    cmbEmpresa->setCurrentIndex(index >= 0 ? index : (cmbEmpresa->count() > 0 ? 0 : -1));
    if (cmbEmpresa->count() == 0)
        m_statusBar->showMessage(u"El usuario %1 no tiene empresas asignadas"_s.arg(gStCodiUsua));
}

int TfrmFormaMaestro::CodigoEmpresa() const { return cmbEmpresa->currentData().toInt(); }

QString TfrmFormaMaestro::NombreEmpresa() const {
    return cmbEmpresa->currentData(Qt::ToolTipRole).toString();
}

void TfrmFormaMaestro::closeEvent(QCloseEvent* event) {
    kit::SClientDataSet* workers = dtsFrm->DataSet();
    try {
        if (workers && !kit::resolvePendingChanges(*workers, this)) {
            event->ignore();
            return;
        }
    } catch (...) {
        ErrorDisplay::showCurrentException();
        event->ignore();
        return;
    }
    guardarColumnas();
    QWidget::closeEvent(event);
}

// Another company drops what the worker dataset holds: pending changes are asked about
// first, and staying puts the selector back on the company that is open.
bool TfrmFormaMaestro::cambioDeEmpresaConfirmado() {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    const int abierta = HostApplication::instance().Tag();
    if (!dataSet || abierta == 0 || abierta == CodigoEmpresa()) return true;
    const auto volver = [&] {
        const QSignalBlocker blocker(cmbEmpresa);
        cmbEmpresa->setCurrentIndex(cmbEmpresa->findData(abierta));
    };
    try {
        if (kit::resolvePendingChanges(*dataSet, this)) return true;
    } catch (...) {
        volver();
        throw;
    }
    volver();
    return false;
}

// The details read for the current record first, then what needs no move: a refused
// deletion or the current record; last the first record refused, which the cursor goes to.
kit::SClientDataSet* TfrmFormaMaestro::porConciliar(kit::SClientDataSet& dataSet) {
    QList<kit::SClientDataSet*> dataSets{&dataSet};
    for (const kit::SClientDataSet::TDetail& detail : dataSet.Details())
        dataSets.append(detail.dataSet);
    for (const kit::SClientDataSet* candidate : std::as_const(dataSets))
        if (candidate->Editing())
            throw FrameworkError(
                u"Guarde o cancele el registro que está modificando antes de conciliar un "
                u"cambio rechazado por el servidor"_s);
    if (dataSet.CanReconcile()) return &dataSet;
    for (kit::SClientDataSet* detail : dataSets.sliced(1))
        if (detail->CanReconcile() || detail->LocateConflict()) return detail;
    return dataSet.LocateConflict() ? &dataSet : nullptr;
}

void TfrmFormaMaestro::conciliarRegistro() {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    kit::SClientDataSet* refused = dataSet ? porConciliar(*dataSet) : nullptr;
    if (!refused)
        throw FrameworkError(u"No hay cambios rechazados por el servidor que conciliar"_s);
    kit::ReconcileDialog::Run(*refused, this);
}

void TfrmFormaMaestro::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_primeraVista) return;
    m_primeraVista = false;
    // However small the form, the grid shows five rows; the detail panel scrolls instead.
    DBGFrm->setMinimumHeight(
        std::max(DBGFrm->horizontalHeader()->sizeHint().height(), fontMetrics().height() + 8) +
        5 * DBGFrm->verticalHeader()->defaultSectionSize() +
        DBGFrm->horizontalScrollBar()->sizeHint().height() + 2 * DBGFrm->frameWidth());

    // The grid shows a useful number of rows; the detail panel scrolls in the rest.
    const int grid = std::max(170, m_splitter->height() * 2 / 5);
    m_splitter->setSizes({grid, std::max(0, m_splitter->height() - grid)});
    if (cmbEmpresa->currentIndex() >= 0) ErrorDisplay::Run([this] { cmbEmpresaChange(); });
}

void TfrmFormaMaestro::cmbEmpresaChange() {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    if (!dataSet) throw FrameworkError(u"El formulario no tiene datos principales que consultar"_s);
    const int empresa = CodigoEmpresa();
    if (empresa == 0) return;

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    if (!m_sentenciaTomada) {
        m_sentenciaDiseno = dataSet->CommandText();
        m_sentenciaTomada = true;
    }
    if (m_sentenciaDiseno.trimmed().isEmpty())
        throw FrameworkError(u"%1 no tiene la sentencia con la que se consultan sus datos"_s.arg(
            dataSet->objectName()));

    // The host's clause is checked against the dataset's own columns before anything changes;
    // a dataset without declared fields shows them with an empty answer first.
    bool columnas = false;
    for (const kit::SField* field : dataSet->Fields()) columnas = columnas || !field->Calculated();
    if (!columnas) {
        dataSet->Close();
        dataSet->SetCommandText(joined(m_sentenciaDiseno, u" AND 1=0"_s));
        dataSet->Open();
    }
    const FilterClause filtro = FilterClause::parse(gStParHpv, *dataSet);

    QString condiciones;
    BoundSql parametros;
    const kit::SField* codigo = dataSet->FindField(companyColumn);
    if (codigo && !codigo->Calculated()) {
        condiciones = u" AND %1 = :%2"_s.arg(companyColumn, companyParameter);
        parametros.parameters.append({companyParameter, kit::FieldType::SmallInt, empresa});
    }
    parametros.append(filtro.toSql(u"P_HPV"_s));
    condiciones += parametros.text;

    HostApplication::instance().SetTag(empresa);
    gStCodiEmpr = QString::number(empresa);

    const QString sentencia = joined(m_sentenciaDiseno, condiciones);
    dataSet->Close();
    dataSet->SetCommandText(sentencia);
    parametros.bindTo(*dataSet);
    if (DBQbe1->Dataset() != dataSet) DBQbe1->SetDataset(dataSet);
    DBQbe1->SetTag(QbeStatement::hasWhere(sentencia) ? 1 : 0);
    DBQbe1->Inicializar(false);
    DBQbe1->Vquery({});
    if (m_menuCampos->isEmpty()) construirMenuCampos();
    mostrarEstado();
}

void TfrmFormaMaestro::dtsFrmDataChange(kit::SField*) { mostrarEstado(); }

void TfrmFormaMaestro::DBGFrmKeyPress(QChar&) {}

void TfrmFormaMaestro::spbPreviewClick() {}

void TfrmFormaMaestro::spbReporteClick() {}

void TfrmFormaMaestro::Imprimir1Click() {}

void TfrmFormaMaestro::Imprimir3Click() {}

QPrinter& TfrmFormaMaestro::Printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TfrmFormaMaestro::PrepararPgina1Click() {
    QPageSetupDialog dialog(&Printer(), this);
    dialog.setWindowTitle(u"Preparar página"_s);
    kit::DialogRunner::run(dialog);
}

void TfrmFormaMaestro::nuevo() {
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet(); dataSet && dataSet->Active())
        dataSet->Insert();
}

void TfrmFormaMaestro::guardar() {
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet(); dataSet && editando(*dataSet))
        dataSet->Post();
}

void TfrmFormaMaestro::cancelarCambios() {
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet(); dataSet && editando(*dataSet))
        dataSet->Cancel();
}

void TfrmFormaMaestro::setCamposBusqueda(const QStringList& fieldNames, const QString& hint) {
    m_camposBusqueda = fieldNames;
    edtBuscar->setPlaceholderText(hint);
    edtBuscar->setToolTip(
        u"Búsqueda rápida: %1. La lista va al primer registro que empieza por lo escrito"_s.arg(
            hint));
    m_accionBuscar->setVisible(!fieldNames.isEmpty());
}

void TfrmFormaMaestro::buscar(const QString& text) {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    if (!dataSet || !dataSet->Active()) return;
    const bool found = text.trimmed().isEmpty() || dataSet->locateText(m_camposBusqueda, text);
    QPalette colors = edtBuscar->palette();
    colors.setColor(QPalette::Base,
                    found ? QPalette().color(QPalette::Base) : QColor(255, 228, 225));
    edtBuscar->setPalette(colors);
    if (!found) m_statusBar->showMessage(u"Ningún registro empieza por «%1»"_s.arg(text), 4000);
}

void TfrmFormaMaestro::quitarFiltro() {
    if (DBQbe1->criterios().isEmpty()) return;
    if (kit::SClientDataSet* dataSet = dtsFrm->DataSet();
        dataSet && !kit::resolvePendingChanges(*dataSet, this))
        return;
    DBQbe1->consultar({});
}

QString TfrmFormaMaestro::textoFiltro() const {
    const kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    QStringList parts;
    for (const QbeCriterion& criterion : DBQbe1->criterios()) {
        const kit::SField* field = dataSet ? dataSet->FindField(criterion.fieldName) : nullptr;
        const QString label = field ? field->Title() : criterion.fieldName;
        QString part = label + u' ' + qbeOperatorCaption(criterion.op).toLower();
        if (criterion.op == QbeOperator::Between)
            part += u" %1 y %2"_s.arg(criterion.value, criterion.valueTo);
        else if (qbeOperatorNeedsValue(criterion.op))
            part += u" «%1»"_s.arg(criterion.value);
        parts.append(part);
    }
    return parts.join(u", "_s);
}

void TfrmFormaMaestro::salir() {
    // Closing unloads the module, this form and its menus with it: it waits until the click
    // that asked for it has returned from the menu or the button.
    QMetaObject::invokeMethod(window(), &QWidget::close, Qt::QueuedConnection);
}

void TfrmFormaMaestro::CambiarAltura(int height) { resize(width(), height); }

void TfrmFormaMaestro::CambiarTamano(int width, int height) { resize(width, height); }

void TfrmFormaMaestro::LxAsignarRptPreview(report::Report* report) {
    m_rptPreview = report;
    const bool enabled = m_rptPreview != nullptr;
    spbPreview->setEnabled(enabled);
    spbReporte->setEnabled(enabled);
    Imprimir1->setEnabled(enabled);
    Imprimir3->setEnabled(enabled);
}

void TfrmFormaMaestro::ExportarConDetalle_Agregar(kit::SClientDataSet* dataSet,
                                                  const QString& caption,
                                                  MasterDetailExport::DetailCallback callback) {
    m_export.addDetail(dataSet, caption, std::move(callback));
}

void TfrmFormaMaestro::construirMenuCampos() {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    if (!dataSet || dataSet->Fields().isEmpty()) return;
    m_menuCampos->clear();
    // Columns of their own, so what the menu hides stays hidden when the data is read again.
    if (!DBGFrm->Columns().Persistent()) {
        for (const kit::SField* field : dataSet->Fields())
            DBGFrm->Columns().Add(field->FieldName()).SetVisible(field->Visible());
    }
    for (const kit::SField* field : dataSet->Fields()) {
        const QString caption = field->Title();
        QAction* action = m_menuCampos->addAction(QString(caption).replace(u"&"_s, u"&&"_s));
        action->setObjectName(u"MnuCampo"_s + field->FieldName());
        action->setProperty(captionProperty, caption);
        action->setData(field->FieldName());
        action->setCheckable(true);
        action->setToolTip(u"Mostrar u ocultar la columna «%1»"_s.arg(caption));
        const QString fieldName = field->FieldName();
        connect(action, &QAction::triggered, this, [this, fieldName](bool checked) {
            ErrorDisplay::Run([&] { alternarColumna(fieldName, checked); });
        });
    }
    menuCamposAboutToShow();
}

void TfrmFormaMaestro::menuCamposAboutToShow() {
    for (QAction* action : m_menuCampos->actions()) {
        const kit::TColumn* column = DBGFrm->Columns().findByField(action->data().toString());
        action->setEnabled(column != nullptr);
        action->setChecked(column && column->Visible());
    }
}

void TfrmFormaMaestro::alternarColumna(const QString& fieldName, bool visible) {
    if (kit::TColumn* column = DBGFrm->Columns().findByField(fieldName))
        column->SetVisible(visible);
}

void TfrmFormaMaestro::eliminarOpcionCampos(const QString& caption) {
    for (QAction* action : m_menuCampos->actions()) {
        if (action->property(captionProperty).toString() == caption) {
            m_menuCampos->removeAction(action);
            delete action;
            return;
        }
    }
    throw EMenuError(u"No se encontró la opción de menú «%1»"_s.arg(caption));
}

bool TfrmFormaMaestro::exportar(ExportSink& sink) {
    kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    if (!dataSet || !dataSet->Active())
        throw FrameworkError(u"No hay registros que exportar: elija primero una empresa"_s);
    QVector<MasterDetailExport::Column> columns;
    for (int i = 0; i < DBGFrm->Columns().Count(); ++i) {
        const kit::TColumn& column = DBGFrm->Columns()[i];
        if (column.Visible() && column.Field())
            columns.append({column.FieldName(), column.Title()});
    }
    // Visiting each record drops the changes pending in the details read for the current one.
    if (!m_export.details().isEmpty() && !kit::resolveDetailsPendingChanges(*dataSet, this))
        return false;
    QProgressDialog progress(u"Exportando los registros…"_s, u"Cancelar"_s, 0, 100, this);
    progress.setObjectName(u"ProgresoExportacion"_s);
    progress.setWindowTitle(u"Exportar"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    int shown = -1;
    const auto step = [&](qint64 done, qint64 total) {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) progress.setValue(shown = percent);
        return !progress.wasCanceled();
    };
    const QString title = HostApplication::instance().Title();
    const bool done =
        m_export.run(*dataSet, title.isEmpty() ? windowTitle() : title, columns, sink, step);
    progress.reset();
    return done;
}

bool TfrmFormaMaestro::exportarXlsx(const QString& path) {
    XlsxExportSink sink(path);
    return exportar(sink);
}

bool TfrmFormaMaestro::exportarCsv(const QString& path) {
    CsvExportSink sink(path);
    return exportar(sink);
}

void TfrmFormaMaestro::pedirExportacionXlsx() { pedirExportacion(true); }

void TfrmFormaMaestro::pedirExportacionCsv() { pedirExportacion(false); }

void TfrmFormaMaestro::pedirExportacion(bool xlsx) {
    const QString title = HostApplication::instance().Title().isEmpty()
                              ? u"Datos"_s
                              : HostApplication::instance().Title();
    const QString suffix = xlsx ? u"xlsx"_s : u"csv"_s;
    QFileDialog dialog(
        this, xlsx ? u"Exportar a Excel"_s : u"Exportar a CSV"_s,
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        xlsx ? u"Libro de Excel (*.xlsx)"_s : u"Texto separado por punto y coma (*.csv)"_s);
    dialog.setObjectName(u"DialogoExportar"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(
        u"%1 %2.%3"_s.arg(title, QDate::currentDate().toString(u"yyyy-MM-dd"_s), suffix));
    if (kit::DialogRunner::run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (xlsx ? exportarXlsx(path) : exportarCsv(path))
        m_statusBar->showMessage(u"Exportado a %1"_s.arg(path), 8000);
    else
        m_statusBar->showMessage(u"Exportación cancelada"_s, 8000);
}

void TfrmFormaMaestro::mostrarEstado() {
    m_estadoEmpresa->setText(NombreEmpresa());
    const kit::SClientDataSet* dataSet = dtsFrm->DataSet();
    const bool activo = dataSet && dataSet->Active();
    Nuevo1->setEnabled(activo);
    Guardar1->setEnabled(activo && editando(*dataSet));
    Cancelar1->setEnabled(activo && editando(*dataSet));
    Consultar1->setEnabled(activo);
    const QString filtro = textoFiltro();
    m_estadoFiltro->setText(filtro.isEmpty() ? QString() : u"Filtro: "_s + filtro);
    m_estadoFiltro->setToolTip(m_estadoFiltro->text());
    m_estadoFiltro->setVisible(!filtro.isEmpty());
    btnQuitarFiltro->setVisible(!filtro.isEmpty());
    if (activo && filtro.isEmpty() && !editando(*dataSet))
        m_totalSinFiltro = dataSet->RecordCount();
    const QLocale locale;
    QString registro;
    if (!activo)
        registro.clear();
    else if (dataSet->RecordCount() == 0)
        registro = u"Sin registros"_s;
    else
        registro = u"Registro %1 de %2"_s.arg(locale.toString(dataSet->RecNo()),
                                              locale.toString(dataSet->RecordCount()));
    if (activo && !filtro.isEmpty() && m_totalSinFiltro >= 0)
        registro += u" (de %1)"_s.arg(locale.toString(m_totalSinFiltro));
    m_estadoRegistro->setText(registro);
}

}  // namespace framework
