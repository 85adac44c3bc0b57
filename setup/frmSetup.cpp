#include "setup/frmSetup.h"
#include "platform/WaitCursor.h"

#include "core/Closing.h"
#include "core/Opml.h"
#include "core/Settings.h"
#include "core/TextDecoding.h"
#include "help/ContextHelp.h"
#include "help/HTMLHelp.h"
#include "platform/ControlText.h"
#include "platform/MessageBox.h"
#include "platform/NestedLoop.h"
#include "setup/PreferencesDialog.h"
#include "setup/SetupAccessibility.h"
#include "setup/frmAddFeed.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int symbolLength = 5;
constexpr char tagProperty[] = "Tag";

// The control's name as the dialog's code and its tests know it.
template <class Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A named control with its help context number for F1.
template <class Widget> Widget* Control(Widget* widget, const char* name, int helpContext)
{
    SetHelpContextID(widget, helpContext);
    return Named(widget, name);
}

QLineEdit* DigitsBox(QWidget* parent, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(maxLength + 2, '0')) + 8);
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    return box;
}

// The boxes edit stored bytes, one a character, so that they come back unchanged.
QByteArray Bytes(const QLineEdit* box)
{
    return box->text().toLatin1();
}

// A source's name as shown: UTF-8 where the bytes are valid UTF-8, else one byte a character.
QString Shown(const QByteArray& name)
{
    return DecodeText(name);
}

} // namespace

frmSetup::frmSetup(Settings& settings, SetupRequests requests, QWidget* parent)
    : QDialog(parent), settings_(settings), requests_(std::move(requests))
{
    setWindowTitle(tr("%1 Setttings").arg(QCoreApplication::applicationName()));
    setModal(false);
    SetHelpContextID(this, HelpContext::frmSetup);
    buildControls();
    DescribeSetupControls(*this);
    InstallF1Help(this);
    FillDialog();
    filled_ = true;
}

frmSetup::~frmSetup() = default;

void frmSetup::buildControls()
{
    buildSourceFrame();
    buildFrameworkFrame();
    buildOptionsFrame();
    buildTickerFrame();
    buildProxyFrame();
    frmPreferences = new PreferencesDialog(this);
    if (requests_.Preview)
        frmPreferences->SetPreview(requests_.Preview());
    connect(frmPreferences, &PreferencesDialog::Changed, this, [this] { Changed = true; });
    // Its own window: the settings dialog keeps its layout and its order of keys.
    cmdPreferences = new QPushButton(tr("Ticker &preferences..."), this);
    cmdPreferences->setObjectName(QStringLiteral("cmdPreferences"));
    cmdPreferences->setAutoDefault(false);
    connect(cmdPreferences, &QPushButton::clicked, frmPreferences, [this] {
        frmPreferences->show();
        frmPreferences->raise();
        frmPreferences->activateWindow();
    });
    buildButtons();

    auto* top = new QHBoxLayout;
    top->addWidget(frmInfo);
    top->addWidget(frmFramework);
    auto* middle = new QHBoxLayout;
    middle->addWidget(Frame5);
    middle->addWidget(Frame3);
    middle->addWidget(frmProxy);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblMonitor);
    buttons->addWidget(cboMonitor);
    buttons->addWidget(cmdPreferences);
    buttons->addStretch();
    for (QPushButton* button : {cmdSave, cmdCancel, cmdHelp, cmdExit})
        buttons->addWidget(button);
    auto* form = new QVBoxLayout(this);
    form->addLayout(top);
    form->addLayout(middle);
    form->addLayout(buttons);
}

void frmSetup::buildSourceFrame()
{
    frmInfo = Control(new QGroupBox(tr("News Source"), this), "frmInfo", HelpContext::frmInfo);
    auto* frameLayout = new QVBoxLayout(frmInfo);
    auto* infoLayout = new QHBoxLayout;
    frameLayout->addLayout(infoLayout);
    // A long list of own feeds scrolls, or the dialog would outgrow the screen.
    auto* sourceList = new QWidget;
    sourceLayout_ = new QVBoxLayout(sourceList);
    sourceLayout_->setContentsMargins(0, 0, 0, 0);
    sourceLayout_->addStretch();
    auto* sourceScroll = new QScrollArea(frmInfo);
    sourceScroll->setWidget(sourceList);
    sourceScroll->setWidgetResizable(true);
    sourceScroll->setFrameShape(QFrame::NoFrame);
    addSourceOption();
    cmdAddFeed =
        Control(new QPushButton(tr("Add feed..."), frmInfo), "cmdAddFeed", HelpContext::frmInfo);
    cmdRemoveFeed =
        Control(new QPushButton(tr("Remove"), frmInfo), "cmdRemoveFeed", HelpContext::frmInfo);
    cmdImportFeeds = Control(new QPushButton(tr("Import OPML..."), frmInfo), "cmdImportFeeds",
                             HelpContext::frmInfo);
    cmdExportFeeds = Control(new QPushButton(tr("Export OPML..."), frmInfo), "cmdExportFeeds",
                             HelpContext::frmInfo);
    auto* feedButtons = new QVBoxLayout;
    for (QPushButton* button : {cmdAddFeed, cmdRemoveFeed, cmdImportFeeds, cmdExportFeeds}) {
        button->setAutoDefault(false);
        feedButtons->addWidget(button);
    }
    feedButtons->addStretch();
    infoLayout->addWidget(sourceScroll, 1);
    infoLayout->addLayout(feedButtons);

    chkSourceLabels = Control(new QCheckBox(tr("Show the source before each headline"), frmInfo),
                              "chkSourceLabels", HelpContext::optNews);
    lblSourceLabel = Named(new QLabel(tr("&Label:"), frmInfo), "lblSourceLabel");
    txtSourceLabel = Control(new QLineEdit(frmInfo), "txtSourceLabel", HelpContext::optNews);
    txtSourceLabel->setMaxLength(kMaxSourceLabel);
    txtSourceLabel->setMaximumWidth(
        txtSourceLabel->fontMetrics().horizontalAdvance(QString(kMaxSourceLabel + 2, u'M')));
    lblSourceLabel->setBuddy(txtSourceLabel);
    lblSourceColor = Named(new QLabel(tr("C&olour:"), frmInfo), "lblSourceColor");
    cboSourceColor = Control(new QComboBox(frmInfo), "cboSourceColor", HelpContext::optNews);
    lblSourceColor->setBuddy(cboSourceColor);
    auto* marks = new QHBoxLayout;
    marks->addWidget(chkSourceLabels);
    marks->addStretch();
    for (QWidget* control : std::initializer_list<QWidget*>{lblSourceLabel, txtSourceLabel,
                                                            lblSourceColor, cboSourceColor})
        marks->addWidget(control);
    frameLayout->addLayout(marks);
    connect(chkSourceLabels, &QCheckBox::clicked, this, [this] { Changed = true; });
    connect(txtSourceLabel, &QLineEdit::textEdited, this, [this](const QString& text) {
        Changed = true;
        marks_[chosenId()].Label = text.trimmed();
    });
    connect(cboSourceColor, &QComboBox::activated, this, [this](int index) {
        Changed = true;
        marks_[chosenId()].Color = cboSourceColor->itemData(index).toByteArray();
    });

    connect(cmdAddFeed, &QPushButton::clicked, this, &frmSetup::cmdAddFeed_Click);
    connect(cmdRemoveFeed, &QPushButton::clicked, this, &frmSetup::cmdRemoveFeed_Click);
    connect(cmdImportFeeds, &QPushButton::clicked, this, &frmSetup::cmdImportFeeds_Click);
    connect(cmdExportFeeds, &QPushButton::clicked, this, &frmSetup::cmdExportFeeds_Click);
}

void frmSetup::buildFrameworkFrame()
{
    frmFramework = Control(new QGroupBox(tr("Monitor framework"), this), "frmFramework",
                           HelpContext::frmFramework);
    optMonitorAll = Control(new QRadioButton(tr("Monitor news for all symbols"), frmFramework),
                            "optMonitorAll", HelpContext::optMonitorAll);
    optSymbols = Control(new QRadioButton(tr("Monitor the following symbols only"), frmFramework),
                         "optSymbols", HelpContext::optSymbols);
    frmSymbols = Control(new QGroupBox(frmFramework), "frmSymbols", HelpContext::frmSymbols);
    auto* symbolGrid = new QGridLayout(frmSymbols);
    for (int i = 0; i < int(txtSymbol.size()); ++i) {
        txtSymbol[i] = Control(new QLineEdit(frmSymbols), "txtSymbol", HelpContext::txtSymbol);
        txtSymbol[i]->setObjectName(QStringLiteral("txtSymbol%1").arg(i));
        txtSymbol[i]->setMaxLength(symbolLength);
        symbolGrid->addWidget(txtSymbol[i], i / 5, i % 5);
        connect(txtSymbol[i], &QLineEdit::textChanged, this,
                [this] { Changed = SymbolsChanged = true; });
    }
    auto* frameworkLayout = new QVBoxLayout(frmFramework);
    frameworkLayout->addWidget(optMonitorAll);
    frameworkLayout->addWidget(optSymbols);
    frameworkLayout->addWidget(frmSymbols);
    frameworkLayout->addStretch();

    connect(optMonitorAll, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        Changed = true;
        frmSymbols->hide();
    });
    connect(optSymbols, &QRadioButton::toggled, this, [this](bool on) {
        if (!on)
            return;
        Changed = true;
        frmSymbols->show();
    });
}

void frmSetup::buildOptionsFrame()
{
    Frame5 = Control(new QGroupBox(tr("Program Options"), this), "Frame5", HelpContext::Frame5);
    chkStartup = Control(new QCheckBox(tr("Start at boot time"), Frame5), "chkStartup",
                         HelpContext::chkStartup);
    chkStartup->setToolTip(tr("The program will start unatended when you boot your computer"));
    Label1 = Named(new QLabel(tr("Monitor every"), Frame5), "Label1");
    txtMonitorTime = Control(DigitsBox(Frame5, 2), "txtMonitorTime", HelpContext::txtMonitorTime);
    Label2 = Named(new QLabel(tr("Minutes"), Frame5), "Label2");
    Label4 = Named(new QLabel(tr("News Cache"), Frame5), "Label4");
    // Two digits, as the settings keep it.
    txtNewsCacheSize =
        Control(DigitsBox(Frame5, 2), "txtNewsCacheSize", HelpContext::txtNewsCacheSize);
    Label3 = Named(new QLabel(tr("News"), Frame5), "Label3");
    auto* optionsLayout = new QGridLayout(Frame5);
    optionsLayout->addWidget(chkStartup, 0, 0, 1, 3);
    optionsLayout->addWidget(Label1, 1, 0);
    optionsLayout->addWidget(txtMonitorTime, 1, 1);
    optionsLayout->addWidget(Label2, 1, 2);
    optionsLayout->addWidget(Label4, 2, 0);
    optionsLayout->addWidget(txtNewsCacheSize, 2, 1);
    optionsLayout->addWidget(Label3, 2, 2);

    connect(chkStartup, &QAbstractButton::toggled, this, [this] { Changed = true; });
    connect(txtMonitorTime, &QLineEdit::textChanged, this, [this] { Changed = true; });
    for (QLineEdit* box : {txtMonitorTime, txtNewsCacheSize})
        box->installEventFilter(this);
}

void frmSetup::buildTickerFrame()
{
    Frame3 = Control(new QGroupBox(tr("Ticker Options"), this), "Frame3", HelpContext::Frame3);
    optVisible = Control(new QRadioButton(tr("Start as visible"), Frame3), "optVisible",
                         HelpContext::optVisible);
    opHidden =
        Control(new QRadioButton(tr("Start as hidden"), Frame3), "opHidden", HelpContext::opHidden);
    chkMakeVisible = Control(new QCheckBox(tr("If hidden, make visible when news arrive"), Frame3),
                             "chkMakeVisible", HelpContext::chkMakeVisible);
    // The monitor choice sits in the buttons' row, so the frames keep their size.
    lblMonitor = Named(new QLabel(tr("Monitor"), this), "lblMonitor");
    cboMonitor = Named(new QComboBox(this), "cboMonitor");
    lblMonitor->setBuddy(cboMonitor);
    auto* tickerLayout = new QVBoxLayout(Frame3);
    tickerLayout->addWidget(optVisible);
    tickerLayout->addWidget(opHidden);
    tickerLayout->addWidget(chkMakeVisible);

    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{chkMakeVisible, optVisible, opHidden})
        connect(button, &QAbstractButton::toggled, this, [this] { Changed = true; });
    connect(cboMonitor, &QComboBox::activated, this, [this] { Changed = true; });
}

void frmSetup::buildProxyFrame()
{
    frmProxy = Control(new QGroupBox(tr("Proxy server"), this), "frmProxy", HelpContext::frmProxy);
    chkUseProxy = Control(new QCheckBox(tr("Use a proxy server"), frmProxy), "chkUseProxy",
                          HelpContext::chkUseProxy);
    Label5 = Named(new QLabel(tr("Address"), frmProxy), "Label5");
    txtProxyAddress =
        Control(new QLineEdit(frmProxy), "txtProxyAddress", HelpContext::txtProxyAddress);
    Label6 = Named(new QLabel(tr("Port"), frmProxy), "Label6");
    txtProxyPort = Control(DigitsBox(frmProxy, 5), "txtProxyPort", HelpContext::txtProxyPort);
    auto* proxyLayout = new QGridLayout(frmProxy);
    proxyLayout->addWidget(chkUseProxy, 0, 0, 1, 2);
    proxyLayout->addWidget(Label5, 1, 0);
    proxyLayout->addWidget(txtProxyAddress, 1, 1);
    proxyLayout->addWidget(Label6, 2, 0);
    proxyLayout->addWidget(txtProxyPort, 2, 1);

    connect(chkUseProxy, &QCheckBox::toggled, this, &frmSetup::chkUseProxy_Click);
    for (QLineEdit* box : {txtProxyAddress, txtProxyPort}) {
        connect(box, &QLineEdit::textChanged, this, [this] { Changed = true; });
        box->installEventFilter(this);
    }
}

void frmSetup::buildButtons()
{
    cmdSave = Control(new QPushButton(tr("Save"), this), "cmdSave", HelpContext::cmdSave);
    cmdCancel = Control(new QPushButton(tr("Cancel"), this), "cmdCancel", HelpContext::cmdCancel);
    cmdHelp = Control(new QPushButton(tr("Help"), this), "cmdHelp", HelpContext::cmdHelp);
    cmdExit = Control(new QPushButton(tr("Exit"), this), "cmdExit", HelpContext::cmdExit);
    for (QPushButton* button : {cmdSave, cmdCancel, cmdHelp, cmdExit})
        button->setAutoDefault(false);

    connect(cmdSave, &QPushButton::clicked, this, &frmSetup::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmSetup::cmdHelp_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSetup::reject);
}

QRadioButton* frmSetup::addSourceOption()
{
    auto* row = new QWidget(frmInfo);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* tick = Control(new QCheckBox(row), "chkNews", HelpContext::optNews);
    tick->setObjectName(QStringLiteral("chkNews%1").arg(chkNews.size()));
    tick->setAccessibleDescription(
        tr("Read this source's news too, after the chosen source's, in the order ticked"));
    auto* button = Control(new QRadioButton(row), "optNews", HelpContext::optNews);
    button->setObjectName(QStringLiteral("optNews%1").arg(optNews.size()));
    if (!sourceGroup_)
        sourceGroup_ = new QButtonGroup(this);
    sourceGroup_->addButton(button);
    rowLayout->addWidget(tick);
    rowLayout->addWidget(button, 1);
    // Under the previous row, above the stretch that keeps the column at the top.
    sourceLayout_->insertWidget(sourceLayout_->count() - 1, row);
    optNews.append(button);
    chkNews.append(tick);
    connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
        if (on)
            optNews_Click(optNews.indexOf(button));
    });
    connect(tick, &QCheckBox::clicked, this,
            [this, tick] { chkNews_Click(chkNews.indexOf(tick)); });
    return button;
}

void frmSetup::setTabOrderChain()
{
    QList<QWidget*> chain{chkStartup,     txtMonitorTime, txtNewsCacheSize, optVisible,  opHidden,
                          chkMakeVisible, chkUseProxy,    txtProxyAddress,  txtProxyPort};
    for (int i = 0; i < optNews.size(); ++i)
        chain << chkNews[i] << optNews[i];
    chain << chkSourceLabels << txtSourceLabel << cboSourceColor;
    chain << optMonitorAll << optSymbols;
    for (QLineEdit* box : txtSymbol)
        chain.append(box);
    chain << cmdSave << cmdCancel << cmdHelp << cmdExit << cmdPreferences;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void frmSetup::UnloadSourceOptions()
{
    while (optNews.size() > 1) {
        delete optNews.takeLast()->parentWidget();
        chkNews.removeLast();
    }
}

void frmSetup::fillSourceOptions()
{
    UnloadSourceOptions();
    const int count = settings_.LastSlot();
    QRadioButton* first = optNews.first();
    if (count < 1) {
        first->setText(QString());
        // Keeps the stored choice for the sources the next update brings.
        first->setProperty(tagProperty, settings_.SelectedSourceId);
        chkNews.first()->setAccessibleName(QString());
        frmFramework->setEnabled(false);
        cmdRemoveFeed->setEnabled(false);
    } else {
        frmFramework->setEnabled(true);
        frmSymbols->hide();
        for (int i = 1; i <= count; ++i) {
            static const NewsSource missing;
            const NewsSource& source = settings_.At(i) ? *settings_.At(i) : missing;
            QRadioButton* button = i == 1 ? first : addSourceOption();
            button->setText(ControlText(Shown(source.Name)));
            button->setProperty(tagProperty, source.Id);
            button->setEnabled(true);
            chkNews[i - 1]->setAccessibleName(tr("Read %1 too").arg(Shown(source.Name)));
            chkNews[i - 1]->setToolTip(chkNews[i - 1]->accessibleName());
        }
        // A source the table no longer holds is not read: it goes at the next save.
        ticked_.removeIf([this](const QByteArray& id) { return !settings_.Find(id); });
        // Sources read without the chosen one (its layout changed, or the settings tool set them):
        // the first of them is shown as chosen, so that a Save does not bring it back.
        int selected = settings_.SelectedSource - 1;
        const QList<const NewsSource*> read = settings_.ReadSources();
        for (int i = 1; i <= count && !read.contains(&settings_.Selected()); ++i) {
            if (settings_.At(i) == read.first())
                selected = i - 1;
        }
        if (selected >= 0 && selected < optNews.size()) {
            const QByteArray chosen = optNews[selected]->property(tagProperty).toByteArray();
            ticked_.removeAll(chosen);
            ticked_.prepend(chosen);
            SelectedOption = static_cast<qint16>(selected);
            optNews[selected]->setChecked(true);
            optNews_Click(selected);
        }
    }
    showTicks();
    setTabOrderChain();
}

void frmSetup::FillDialog()
{
    ticked_ = settings_.SelectedSources;
    marks_ = ParseSourceMarks(settings_.Preferences.SourceMarks);
    chkSourceLabels->setChecked(settings_.Preferences.ShowSourceLabels);
    fillSourceOptions();

    chkStartup->setChecked(settings_.RunAtStartup);
    txtMonitorTime->setText(QString::number(settings_.MonitorMinutes));
    txtNewsCacheSize->setText(QString::number(settings_.NewsCacheSize));

    (settings_.TickerVisible ? optVisible : opHidden)->setChecked(true);
    (settings_.MonitorAll ? optMonitorAll : optSymbols)->setChecked(true);
    frmSymbols->setVisible(optSymbols->isChecked());

    chkUseProxy->setChecked(settings_.UseProxy);
    chkUseProxy_Click();
    chkMakeVisible->setChecked(settings_.MakeVisible);
    FillMonitors();
    txtProxyPort->setText(QString::fromLatin1(settings_.ProxyPort));
    txtProxyAddress->setText(QString::fromLatin1(settings_.ProxyAddress));
    frmPreferences->Fill(settings_.Preferences);

    NestedLoop::ProcessEvents();
    Changed = false;
    SymbolsChanged = false;
    NestedLoop::ProcessEvents();
}

void frmSetup::optNews_Click(int index)
{
    Changed = true;
    SelectedOption = static_cast<qint16>(index);
    const QByteArray tag = optNews[index]->property(tagProperty).toByteArray();
    cmdRemoveFeed->setEnabled(IsOwnFeedId(tag));
    // The chosen source takes the first tick's place: choosing another source alone still
    // replaces the one read before.
    if (ticked_.value(0) != tag) {
        ticked_.removeAll(tag);
        if (ticked_.isEmpty())
            ticked_.append(tag);
        else
            ticked_.first() = tag;
    }
    showTicks();
    showMark(tag);
    const NewsSource* record = nullptr;
    for (int i = 1; i <= settings_.LastSlot(); ++i) {
        if (const NewsSource* source = settings_.At(i); source && source->Id == tag) {
            record = source;
            break;
        }
    }
    for (QLineEdit* box : txtSymbol)
        box->clear();
    if (!record || record->SymbolPageUrl.isEmpty()) {
        frmFramework->hide();
        return;
    }
    for (int j = 0; j < int(txtSymbol.size()); ++j)
        txtSymbol[j]->setText(QString::fromLatin1(record->Symbols.value(j)));
    frmFramework->show();
}

void frmSetup::chkNews_Click(int index)
{
    Changed = true;
    const QByteArray tag = optNews[index]->property(tagProperty).toByteArray();
    ticked_.removeAll(tag);
    if (chkNews[index]->isChecked())
        ticked_.append(tag);
    showTicks();
}

void frmSetup::showTicks()
{
    for (int i = 0; i < chkNews.size(); ++i) {
        const QByteArray tag = optNews[i]->property(tagProperty).toByteArray();
        const bool chosen = !ticked_.isEmpty() && ticked_.first() == tag;
        chkNews[i]->setChecked(ticked_.contains(tag));
        chkNews[i]->setEnabled(!chosen && settings_.Find(tag));
    }
}

void frmSetup::UntickSource(const QByteArray& id)
{
    // The chosen source gives its place to the next ticked one, as when it is chosen no more.
    if (ticked_.value(0) == id) {
        if (ticked_.size() > 1)
            checkSource(ticked_[1]);
        return;
    }
    if (ticked_.removeAll(id))
        showTicks();
}

QByteArray frmSetup::chosenId() const
{
    return optNews.value(SelectedOption, optNews.first())->property(tagProperty).toByteArray();
}

namespace {

// Colours that stand apart from each other and from the new and watch colours, on dark and
// light strips alike.
struct NamedColor
{
    const char* Name;
    const char* Value;
};
const NamedColor kSourceColors[] = {
    {QT_TRANSLATE_NOOP("frmSetup", "Sky blue"), "#4fa3ff"},
    {QT_TRANSLATE_NOOP("frmSetup", "Green"), "#3cc864"},
    {QT_TRANSLATE_NOOP("frmSetup", "Red"), "#ff5050"},
    {QT_TRANSLATE_NOOP("frmSetup", "Magenta"), "#e060e0"},
    {QT_TRANSLATE_NOOP("frmSetup", "Cyan"), "#40d8d8"},
    {QT_TRANSLATE_NOOP("frmSetup", "White"), "#ffffff"},
    {QT_TRANSLATE_NOOP("frmSetup", "Grey"), "#a0a0a0"},
};

QIcon Swatch(const QByteArray& color)
{
    QPixmap swatch(12, 12);
    swatch.fill(QColor(QLatin1String(color)));
    return QIcon(swatch);
}

} // namespace

// The chosen source's label (its id when it has none) and colour; a colour set elsewhere than
// here is offered as it is.
void frmSetup::showMark(const QByteArray& id)
{
    const SourceMark mark = marks_.value(id);
    const QSignalBlocker blockLabel(txtSourceLabel);
    const QSignalBlocker blockColor(cboSourceColor);
    txtSourceLabel->setText(mark.Label);
    txtSourceLabel->setPlaceholderText(QString::fromLatin1(id));
    cboSourceColor->clear();
    cboSourceColor->addItem(tr("None of its own"), QByteArray());
    for (const NamedColor& color : kSourceColors)
        cboSourceColor->addItem(Swatch(color.Value), tr(color.Name), QByteArray(color.Value));
    int shown = cboSourceColor->findData(mark.Color);
    if (shown < 0) {
        cboSourceColor->addItem(Swatch(mark.Color), QString::fromLatin1(mark.Color), mark.Color);
        shown = cboSourceColor->count() - 1;
    }
    cboSourceColor->setCurrentIndex(shown);
}

void frmSetup::chkUseProxy_Click()
{
    Changed = true;
    const bool on = chkUseProxy->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{txtProxyAddress, txtProxyPort, Label5, Label6})
        control->setEnabled(on);
}

SetupEntries frmSetup::entries() const
{
    SetupEntries e;
    e.SourceId =
        optNews.value(SelectedOption, optNews.first())->property(tagProperty).toByteArray();
    e.SourceIds = ticked_;
    e.SourceIds.removeAll(e.SourceId);
    e.SourceIds.prepend(e.SourceId);
    for (int j = 0; j < int(txtSymbol.size()); ++j)
        e.Symbols[j] = Bytes(txtSymbol[j]);
    e.SymbolsChanged = SymbolsChanged;
    e.RunAtStartup = chkStartup->isChecked();
    e.MonitorTime = Bytes(txtMonitorTime);
    e.NewsCacheSize = Bytes(txtNewsCacheSize);
    e.TickerVisible = optVisible->isChecked();
    e.MonitorAll = optMonitorAll->isChecked();
    e.UseProxy = chkUseProxy->isChecked();
    e.ProxyAddress = Bytes(txtProxyAddress);
    e.ProxyPort = Bytes(txtProxyPort);
    e.MakeVisible = chkMakeVisible->isChecked();
    e.Monitor = cboMonitor->currentData().toByteArray();
    e.Preferences = frmPreferences->Preferences();
    e.Preferences.ShowSourceLabels = chkSourceLabels->isChecked();
    e.Preferences.SourceMarks = FormatSourceMarks(marks_);
    return e;
}

QMessageBox::StandardButton frmSetup::ask(const QString& text, QMessageBox::StandardButtons buttons)
{
    return ShowMessageBox(
        {QMessageBox::NoIcon, QCoreApplication::applicationName(), text, buttons, this});
}

void frmSetup::cmdSave_Click()
{
    SetupEntries e = entries();
    const SaveServices services{
        requests_.CheckSymbol,
        [this](std::optional<qint16> cache) { emit NewsRestartRequested(cache); },
        [](bool on) { SetRunAtStartup(on); },
        [](Settings& settings) { SaveSettings(settings); },
    };
    std::optional<SaveRefusal> refusal;
    try {
        WaitCursor wait;
        refusal = SaveSetup(settings_, e, services);
    } catch (const ProgramError& error) {
        ShowError(tr("The settings could not be saved."), &error);
        return;
    }
    if (refusal) {
        ask(refusal->Message, QMessageBox::Ok);
        switch (refusal->Focus) {
        case SetupField::MonitorTime:
            txtMonitorTime->setFocus();
            break;
        case SetupField::NewsCacheSize:
            txtNewsCacheSize->setFocus();
            break;
        case SetupField::Symbol:
            txtSymbol[refusal->SymbolIndex]->setFocus();
            break;
        case SetupField::None:
            break;
        }
        return;
    }
    if (e.MonitorAll)
        optMonitorAll->setChecked(true);
    emit Saved();
    ask(tr("New settings have been saved"), QMessageBox::Ok);
    Changed = false;
    SymbolsChanged = false;
}

void frmSetup::FillMonitors()
{
    cboMonitor->clear();
    cboMonitor->addItem(tr("Primary monitor"), QByteArray());
    for (const QScreen* screen : QGuiApplication::screens())
        cboMonitor->addItem(screen->name(), screen->name().toUtf8());
    // A monitor that is not connected now stays chosen until the user chooses another.
    int at = cboMonitor->findData(settings_.Monitor);
    if (at < 0) {
        cboMonitor->addItem(QString::fromUtf8(settings_.Monitor), settings_.Monitor);
        at = cboMonitor->count() - 1;
    }
    cboMonitor->setCurrentIndex(at);
}

void frmSetup::cmdCancel_Click()
{
    if (!Changed)
        return;
    if (ask(tr("You have made changes\nDo you want to cancel?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        FillDialog();
}

void frmSetup::cmdHelp_Click()
{
    HTMLHelp::ShowContents(this);
}

void frmSetup::reject()
{
    // A shutdown closes every window; it asks nothing.
    if (Changed && !Closing() &&
        ask(tr("You have made changes\nDo you want to exit?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) != QMessageBox::Yes)
        return;
    frmPreferences->hide();
    UnloadSourceOptions();
    filled_ = false;
    QDialog::reject();
}

void frmSetup::showEvent(QShowEvent* event)
{
    if (!filled_) {
        FillDialog();
        filled_ = true;
    }
    QDialog::showEvent(event);
}

bool frmSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // After the focus change is done, or a mouse press would place the cursor over it.
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// The list follows the own feeds; what the user edited elsewhere in the dialog stays edited.
void frmSetup::refreshSourceOptions()
{
    const bool changed = Changed, symbolsChanged = SymbolsChanged;
    fillSourceOptions();
    Changed = changed;
    SymbolsChanged = symbolsChanged;
}

void frmSetup::checkSource(const QByteArray& id)
{
    for (int i = 0; i < optNews.size(); ++i) {
        if (optNews[i]->property(tagProperty).toByteArray() == id) {
            optNews[i]->setChecked(true);
            optNews_Click(i);
            return;
        }
    }
}

// The own feeds go to the store at once, apart from the other settings, which wait for Save.
bool frmSetup::storeOwnFeeds(const QList<NewsSource>& before)
{
    try {
        SaveOwnFeeds(settings_);
        return true;
    } catch (const ProgramError& error) {
        settings_.OwnFeeds = before;
        ShowError(tr("The feeds could not be saved."), &error);
        return false;
    }
}

QString frmSetup::addFeedProblem(const FeedEntry& entry, QList<FeedLink>* offered)
{
    if (QString problem = FeedEntryProblem(entry); !problem.isEmpty())
        return problem;
    if (settings_.OwnFeeds.size() >= MaxOwnFeeds)
        return tr("Zarvane keeps at most %1 feeds of your own").arg(MaxOwnFeeds);
    for (const NewsSource& feed : std::as_const(settings_.OwnFeeds)) {
        if (feed.PageUrl == entry.Address)
            return tr("This feed is in the list already as %1").arg(Shown(feed.Name));
    }
    return requests_.CheckFeed(entry.Address, offered);
}

void frmSetup::cmdAddFeed_Click()
{
    addFeed({});
}

void frmSetup::AddFeedFrom(const QString& link)
{
    addFeed(link);
}

void frmSetup::addFeed(const QString& link)
{
    frmAddFeed add([this](const FeedEntry& entry,
                          QList<FeedLink>* offered) { return addFeedProblem(entry, offered); },
                   [this](const QString& text) { ask(text, QMessageBox::Ok); }, this);
    bool accepted = false;
    {
        // A shutdown closes the dialog and waits until its loop has returned.
        const NestedLoop loop([&add] { add.reject(); });
        if (!link.isEmpty())
            QTimer::singleShot(0, &add, [&add, link] { add.TakeLink(link); });
        accepted = add.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    const QList<NewsSource> before = settings_.OwnFeeds;
    const QByteArray id = AddOwnFeed(settings_, add.Entry());
    if (id.isEmpty() || !storeOwnFeeds(before))
        return;
    refreshSourceOptions();
    // Chosen, so that Save makes it the news source.
    checkSource(id);
}

void frmSetup::cmdRemoveFeed_Click()
{
    const QByteArray id =
        optNews.value(SelectedOption, optNews.first())->property(tagProperty).toByteArray();
    if (!IsOwnFeedId(id)) {
        ask(tr("Only feeds of your own can be removed"), QMessageBox::Ok);
        return;
    }
    if (id == settings_.SelectedSourceId) {
        ask(tr("This feed is the news source in use: choose another source and save before you "
               "remove it"),
            QMessageBox::Ok);
        return;
    }
    QString name;
    for (const NewsSource& feed : std::as_const(settings_.OwnFeeds))
        if (feed.Id == id)
            name = Shown(feed.Name);
    if (ask(tr("Remove the feed %1?").arg(name), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    const QList<NewsSource> before = settings_.OwnFeeds;
    const qint16 selected = settings_.SelectedSource;
    RemoveOwnFeed(settings_, id);
    if (!storeOwnFeeds(before)) {
        settings_.SelectedSource = selected;
        return;
    }
    // A feed added later may take the same id: it must not be read for this one.
    ticked_.removeAll(id);
    settings_.SelectedSources.removeAll(id);
    refreshSourceOptions();
}

QString frmSetup::chooseFile(bool save)
{
    QFileDialog chooser(this, save ? tr("Export feeds") : tr("Import feeds"),
                        save ? QStringLiteral("zarvane-feeds.opml") : QString(),
                        tr("OPML files (*.opml *.xml);;All files (*)"));
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const NestedLoop loop([&chooser] { chooser.reject(); });
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().first();
}

void frmSetup::cmdImportFeeds_Click()
{
    if (const QString path = chooseFile(false); !path.isEmpty())
        ImportFeedsFrom(path);
}

void frmSetup::cmdExportFeeds_Click()
{
    if (const QString path = chooseFile(true); !path.isEmpty())
        ExportFeedsTo(path);
}

void frmSetup::ImportFeedsFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ask(path + QStringLiteral(": ") + file.errorString(), QMessageBox::Ok);
        return;
    }
    const OpmlRead opml = ReadOpml(file.read(MaxOpmlBytes + 1));
    if (!opml.Error.isEmpty()) {
        ask(opml.Error, QMessageBox::Ok);
        return;
    }
    const qsizetype withCredentials = std::count_if(
        opml.Feeds.begin(), opml.Feeds.end(), [](const FeedEntry& e) { return HasCredentials(e); });
    // A file from elsewhere may hand over a password meant for another reader: only the user
    // knows whether to keep it.
    const bool keep =
        withCredentials > 0 &&
        ask(tr("%1 feeds of this file carry a user name and password in their address. Keep "
               "them with the feeds?")
                .arg(withCredentials),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    const QList<NewsSource> before = settings_.OwnFeeds;
    const FeedImport import = ImportFeeds(settings_, opml.Feeds, keep);
    if (import.Added > 0 && !storeOwnFeeds(before))
        return;
    refreshSourceOptions();
    ask(FeedImportSummary(import), QMessageBox::Ok);
}

void frmSetup::ExportFeedsTo(const QString& path)
{
    QList<FeedEntry> feeds;
    for (const NewsSource& feed : std::as_const(settings_.OwnFeeds))
        feeds.append(EntryOf(feed));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteOpml(feeds)) < 0 || !file.commit()) {
        ask(path + QStringLiteral(": ") + file.errorString(), QMessageBox::Ok);
        return;
    }
    ask(tr("%1 feeds exported to %2").arg(feeds.size()).arg(path), QMessageBox::Ok);
}
