/*
 * Shows a file's points on a map while two kinds of background read run, each a MapReader on its
 * own QThread: one fills a shared MapPoints for the whole source, and one reads back a single
 * record for the details table. While the whole-source read runs, a timer repaints the map and
 * status line. Tile loading rests on a consent flag kept in QSettings, which is checked on the
 * first show and changed by the tiles button. A new read stops the old one first, and each finish
 * handler waits for its thread before deleting the reader it ran.
 */
#include "app/map/map_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ui_kit.h"

namespace poi::map {
namespace {

// Each call opens a fresh QSettings under the application id and "karte", so the values persist
// across runs.
QSettings Store() { return QSettings(QStringLiteral(POI_APP_ID), QStringLiteral("karte")); }

// Holds a bool; a missing key means the user was never asked.
const QString kConsentKey = QStringLiteral("kachelnErlaubt");
const QString kUrlKey = QStringLiteral("kachelUrl");
// The points read so far are drawn this often while the file is read.
constexpr int kRefreshMs = 200;

// Gives the widget an object name, so it can be found with findChild.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// True only when "Kacheln laden" was clicked; "Nur Umrisse" or closing the box gives false.
bool AskInBox(QWidget* parent, const QString& server) {
  QMessageBox box(QMessageBox::Question, ui::ApplicationTitle(),
                  QStringLiteral("Soll die Karte Kacheln von %1 laden?\n\n"
                                 "Dabei erfährt dieser Server Ihre Internetadresse und den Ausschnitt, "
                                 "den Sie ansehen. Ohne Kacheln zeigt die Karte nur Küsten und Grenzen.")
                      .arg(server),
                  QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(QStringLiteral("Kacheln laden"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Nur Umrisse"), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == yes;
}

}  // namespace

MapWindow::MapWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("mapWindow"));
  setWindowTitle(QStringLiteral("Karte"));
  resize(900, 640);
  // Called from showEvent, so a replacement must be set before the window is first shown.
  askConsent = [this](const QString& server) { return AskInBox(this, server); };

  fitButton = Named(new QPushButton(QStringLiteral("Alles zeigen"), this), "fitButton");
  swapButton = Named(new QPushButton(QStringLiteral("Länge/Breite tauschen"), this), "swapButton");
  swapButton->setCheckable(true);
  tilesButton = Named(new QPushButton(QStringLiteral("Kacheln laden"), this), "tilesButton");
  tilesButton->setCheckable(true);
  splitter = Named(new QSplitter(this), "mapSplitter");
  // The map and the table are the splitter's first and second widgets, so the stretch factors 3
  // and 1 give the map three quarters of any extra width.
  mapView = new MapView(splitter);
  detailsTable = Named(new QTableWidget(0, 2, splitter), "detailsTable");
  detailsTable->setHorizontalHeaderLabels({QStringLiteral("Feld"), QStringLiteral("Wert")});
  detailsTable->horizontalHeader()->setStretchLastSection(true);
  detailsTable->verticalHeader()->hide();
  detailsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Stays hidden until the first details read finishes.
  detailsTable->hide();
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  statusLabel = Named(new QLabel(this), "statusLabel");
  statusLabel->setWordWrap(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fitButton);
  buttons->addWidget(swapButton);
  buttons->addWidget(tilesButton);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(splitter, 1);
  layout->addWidget(statusLabel);

  connect(fitButton, &QPushButton::clicked, this, [this] { ui::Guarded([&] { FitClick(); }); });
  connect(swapButton, &QPushButton::toggled, this, [this](bool on) { ui::Guarded([&] { SwapClick(on); }); });
  connect(tilesButton, &QPushButton::clicked, this, [this](bool on) { ui::Guarded([&] { TilesClick(on); }); });
  connect(mapView, &MapView::PointClicked, this, [this](const MapPoint& p) { ui::Guarded([&] { ShowDetails(p); }); });
  // The timer runs only while a read does: it is started in ShowSource and stopped in StopReading
  // and ReadingFinished.
  refresh_.setInterval(kRefreshMs);
  connect(&refresh_, &QTimer::timeout, this, [this] {
    UpdateStatus();
    mapView->update();
  });
}

MapWindow::~MapWindow() {
  // A details read has no cancel of its own elsewhere, so it is cancelled and waited for here; its
  // thread must not outlive the reader it runs.
  StopReading();
  if (details_) {
    details_->Cancel();
    detailsThread_->wait();
  }
}

QString MapWindow::DefaultTileUrl() { return QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"); }

QString MapWindow::TileUrl() { return Store().value(kUrlKey, DefaultTileUrl()).toString(); }

void MapWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs once per window, on the first show, and not on each re-show.
  if (consentAsked_) return;
  consentAsked_ = true;
  // Asked once, the first time a map is shown; the answer is kept.
  QSettings store = Store();
  if (!store.contains(kConsentKey)) {
    // A "no" is stored too, so later starts neither ask nor load tiles until the button is
    // pressed.
    store.setValue(kConsentKey, askConsent(QUrl(TileUrl()).host()));
  }
  if (store.value(kConsentKey).toBool()) StartTiles();
  // The button shows whether tiles actually started, not merely what was stored.
  tilesButton->setChecked(tiles_ != nullptr);
}

void MapWindow::StartTiles() {
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/" POI_APP_ID "/kacheln");
  tiles_ = std::make_unique<TileSource>(TileUrl(), cache);
  // Each arriving tile refreshes the status line, which counts failed tiles.
  connect(tiles_.get(), &TileSource::TileArrived, this, &MapWindow::UpdateStatus);
  mapView->SetTiles(tiles_.get());
  UpdateStatus();
}

void MapWindow::TilesClick(bool on) {
  QSettings store = Store();
  // Turning tiles on without stored consent asks again, and a refusal leaves the button unchecked.
  if (on && !store.value(kConsentKey).toBool()) {
    const bool agreed = askConsent(QUrl(TileUrl()).host());
    store.setValue(kConsentKey, agreed);
    on = agreed;
  } else if (!on) {
    // Turning tiles off stores a refusal, so the next start shows the outline only, without
    // asking.
    store.setValue(kConsentKey, false);
  }
  if (on && !tiles_) StartTiles();
  if (!on && tiles_) {
    // The view drops its pointer before the source is destroyed, so it never draws from a deleted
    // source.
    mapView->SetTiles(nullptr);
    tiles_.reset();
  }
  tilesButton->setChecked(on);
  UpdateStatus();
}

void MapWindow::ShowSource(const MapSource& source) {
  StopReading();
  source_ = source;
  error_.clear();
  detailsTable->hide();
  QStringList names;
  // Keeps the text after the last slash: "/data/a.csv" gives "a.csv", and a path without a slash
  // stays whole.
  names << QString::fromStdString(source.settings.inputPath).section(QLatin1Char('/'), -1);
  for (const std::string& more : source.settings.moreInputs) {
    names << QString::fromStdString(more).section(QLatin1Char('/'), -1);
  }
  setWindowTitle(QStringLiteral("Karte – ") + names.join(QStringLiteral(", ")));
  points_ = std::make_shared<MapPoints>();
  // The view gets the new, empty points before the reader starts filling them, so frames show the
  // points read so far.
  mapView->SetPoints(points_);
  mapView->SetGermanyBox(source.germanyBox);
  mapView->SetHighlight(0);
  loader_ = std::make_unique<MapReader>(source.settings, *points_);
  // The lambda holds a raw pointer; the reader outlives the thread because every reset of loader_
  // comes after a wait.
  loaderThread_.reset(QThread::create([reader = loader_.get()] { reader->Run(); }));
  loaderThread_->setObjectName(QStringLiteral("mapReadThread"));
  connect(loaderThread_.get(), &QThread::finished, this, &MapWindow::ReadingFinished);
  loaderThread_->start();
  refresh_.start();
  UpdateStatus();
}

void MapWindow::StopReading() {
  if (!loader_) return;
  // Disconnected first, so the end of the cancelled read is not handled as the end of the current
  // one.
  loaderThread_->disconnect(this);
  loader_->Cancel();
  loaderThread_->wait();
  loaderThread_.reset();
  loader_.reset();
  refresh_.stop();
}

void MapWindow::ReadingFinished() {
  // Returns when no read is current, as after StopReading.
  if (!loader_) return;
  // QThread::finished is emitted just before the thread ends, so it is waited for before deletion.
  loaderThread_->wait();
  refresh_.stop();
  if (loader_->outcome() == MapReader::Outcome::Failed) error_ = ui::FromUtf8(loader_->message());
  loaderThread_.reset();
  loader_.reset();
  // Fits only if the user has not panned or zoomed, so their view is kept.
  if (!mapView->userMoved()) mapView->FitToPoints();
  mapView->update();
  UpdateStatus();
}

void MapWindow::SetHighlight(std::uint64_t record) { mapView->SetHighlight(record); }

void MapWindow::FitClick() { mapView->FitToPoints(); }

void MapWindow::SwapClick(bool on) {
  mapView->SetSwapped(on);
  UpdateStatus();
}

void MapWindow::ShowDetails(const MapPoint& point) {
  // Only one details read runs at a time; a click during it is ignored and does not move the
  // highlight.
  if (details_) return;
  mapView->SetHighlight(point.record);
  details_ = std::make_unique<MapReader>(source_.settings, point.record);
  detailsThread_.reset(QThread::create([reader = details_.get()] { reader->Run(); }));
  connect(detailsThread_.get(), &QThread::finished, this, &MapWindow::DetailsFinished);
  detailsThread_->start();
}

void MapWindow::DetailsFinished() {
  if (!details_) return;
  detailsThread_->wait();
  // Moved out, so details_ is already null while the table is filled and the next click can start
  // a read.
  const std::unique_ptr<MapReader> reader = std::move(details_);
  detailsThread_.reset();
  detailsTable->setRowCount(0);
  const auto row = [&](const QString& name, const QString& value) {
    const int r = detailsTable->rowCount();
    detailsTable->insertRow(r);
    detailsTable->setItem(r, 0, new QTableWidgetItem(name));
    detailsTable->setItem(r, 1, new QTableWidgetItem(value));
  };
  if (!reader->found()) {
    // A miss with no message means the record is no longer in the file.
    row(QStringLiteral("Fehler"), reader->message().empty()
                                      ? QStringLiteral("Der Datensatz ist nicht mehr in der Datei")
                                      : ui::FromUtf8(reader->message()));
  } else {
    row(QStringLiteral("Datensatz"), QString::number(mapView->highlight()));
    const PreviewRecord& record = reader->details();
    for (std::size_t i = 0; i < kShownFieldCount; ++i) {
      row(ui::FromUtf8(ShownFieldName(i)), ui::FromUtf8(ShownFieldText(record, i)));
    }
    for (const auto& [key, value] : record.properties) row(ui::FromUtf8(key), ui::FromUtf8(value));
  }
  detailsTable->resizeColumnToContents(0);
  detailsTable->show();
}

void MapWindow::UpdateStatus() {
  if (!points_) return;
  const QLocale german(QLocale::German, QLocale::Germany);
  // The German locale groups digits, so 1234567 shows as "1.234.567".
  QString text = Loading() ? QStringLiteral("Liest … %1 Punkte").arg(german.toString(points_->size()))
                           : QStringLiteral("%1 Punkte").arg(german.toString(points_->size()));
  // The count follows the swap button, so the user sees how many points would still be out of
  // range with the axes swapped.
  const std::uint64_t outside = swapButton->isChecked() ? points_->outsideSwapped() : points_->outside();
  if (outside > 0) {
    text += QStringLiteral(" · %1 außerhalb von ±180°/±90°: Die Eingabe ist wohl in Mercator-Metern, "
                           "oder Länge und Breite sind vertauscht.")
                .arg(german.toString(outside));
  }
  if (tiles_ && tiles_->failures() > 0) {
    text += QStringLiteral(" · %1 Kacheln nicht geladen (%2)").arg(tiles_->failures()).arg(tiles_->lastError());
  }
  if (!error_.isEmpty()) text += QStringLiteral(" · Lesen abgebrochen: ") + error_;
  statusLabel->setText(text);
}

}  // namespace poi::map
