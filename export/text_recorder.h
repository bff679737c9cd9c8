#pragma once
// A paint device that keeps only the texts drawn on it: each run of text
// with its font, the painter's transformation and pen colour, handed to a
// function. The vector writers use it for the items drawn by a painter of
// their own (swimlane names, which are turned text).

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <functional>

namespace zv {

struct RecordedText {
    QPointF baseline;  // where the run starts, in the painter's coordinates
    QString text;
    QFont font;
    QTransform transform;
    QColor colour;
};

class TextRecordingDevice : public QPaintDevice {
public:
    using Sink = std::function<void(const RecordedText&)>;
    explicit TextRecordingDevice(Sink sink) : engine_(std::move(sink)) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 1 << 20;  // widths and heights: room for any item
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(Sink sink) : QPaintEngine(QPaintEngine::AllFeatures), sink_(std::move(sink)) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            sink_(RecordedText{p, item.text(), item.font(), state->transform(), state->pen().color()});
        }

    private:
        Sink sink_;
    };
    mutable Engine engine_;
};

}  // namespace zv
