// The widget gallery: shows each widget of platform/widgets on scratch tables, for
// looking at them. "gallery --screenshots FOLDER" saves pictures of them and ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QFont>
#include <QTimer>

#include "core/guard.h"
#include "gallerywindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("gallery");
  // The programs' editors use an 11-pixel sans-serif type; show the widgets in it.
  QFont font("Tahoma");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  app.setFont(font);
  QCommandLineParser options;
  options.addHelpOption();
  options.addOption({"screenshots", "Save pictures of the widgets into <folder> and end.", "folder"});
  options.process(app);

  std::unique_ptr<ScratchData> data;
  if (!velmor::runGuarded([&] { data = std::make_unique<ScratchData>(); })) return 1;
  GalleryWindow window(*data);
  window.show();
  if (options.isSet("screenshots")) {
    const QString folder = options.value("screenshots");
    QTimer::singleShot(300, &window, [&] {
      window.saveScreenshots(folder);
      app.quit();
    });
  }
  return app.exec();
}
