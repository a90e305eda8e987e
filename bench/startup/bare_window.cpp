// A plain Qt Widgets window of the program's size with one label: the yardstick of start-up.
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("Velmora"));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    velmora::watchFirstFrame(label);
    window.resize(1100, 760);
    window.show();
    return app.exec();
}
