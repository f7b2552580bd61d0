// The yardstick of the Qt program: a bare window of the lab window's size
// (ORV_BARE_SIZE=WxH) that, given ORV_BARE_AREA=X,Y,W,H, repaints that area
// ten times a second as the lab's bench would: white, then a picture over it.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        const QStringList size = qEnvironmentVariable("ORV_BARE_SIZE", "700x450").split('x');
        resize(size.value(0).toInt(), size.value(1).toInt());
        picture_ = QImage(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        const QStringList area = qEnvironmentVariable("ORV_BARE_AREA").split(',');
        if (area.size() == 4) {
            area_ = QRect(area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt());
            connect(&clock_, &QTimer::timeout, this, [this] { update(area_); });
            clock_.start(100);
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        p.drawImage(e->rect(), picture_, e->rect());
    }

private:
    QImage picture_;
    QRect area_;
    QTimer clock_;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    BareWindow window;
    window.show();
    return QApplication::exec();
}
