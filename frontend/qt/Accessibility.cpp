/*
 * Answers Qt's accessibility questions about the bench canvas. BenchAccessible speaks for the
 * canvas and hands out an ItemAccessible for a control, while the bench itself is read afresh at
 * each question. What is kept between questions is the map from control to registered interface
 * id. Factory is how Qt reaches these classes, so it must be installed before Qt first asks for a
 * canvas's interface. ReportBenchFocus works the other way: it pushes events about the item that
 * focusChild names.
 */
#include "frontend/qt/Accessibility.h"

#include "app/Describe.h"
#include "app/SolubilityForm.h"
#include "frontend/qt/BenchView.h"
#include "frontend/qt/Texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <map>

namespace {

// The lab window whose bench the canvas shows, or null.
TSolubilityForm* LabOf(const BenchCanvas* canvas)
{
    // Null has two causes: the view has no bench, or the bench's owner is not a TSolubilityForm.
    const TScrollBox* bench = canvas != nullptr ? canvas->View()->Bench() : nullptr;
    return bench != nullptr ? dynamic_cast<TSolubilityForm*>(bench->Owner()) : nullptr;
}

// The order of this list is the child numbering, so child, childCount and indexOfChild agree
// because they all ask here. Without a bench it is empty.
std::vector<TControl*> Items(const BenchCanvas* canvas)
{
    const TScrollBox* bench = canvas != nullptr ? canvas->View()->Bench() : nullptr;
    return bench != nullptr ? TBenchKeys::FocusOrder(*bench) : std::vector<TControl*>{};
}

// Holds a bare pointer to a control that may be destroyed while the interface is still registered.
// Methods that read the control must therefore check isValid first.
class ItemAccessible : public QAccessibleInterface {
public:
    ItemAccessible(BenchCanvas* canvas, const TControl* item) : canvas_(canvas), item_(item) {}

    const TControl* Item() const { return item_; }

    bool isValid() const override
    {
        // Compares addresses without following item_, so the test works for a control already
        // destroyed. If the canvas is gone, canvas_ is null and the list is empty.
        const std::vector<TControl*> items = Items(canvas_);
        return std::find(items.begin(), items.end(), item_) != items.end();
    }
    // No QObject stands behind an item; Qt finds it through its registered id and its parent.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(canvas_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const TSolubilityForm* lab = LabOf(canvas_);
        if (lab == nullptr || !isValid()) return {};
        if (t == QAccessible::Name) return QString::fromStdString(DescribeItem(*item_, lab->ShortNames));
        if (t == QAccessible::Description) {
            // During a carry two items have a description: the one picked up and the one it would
            // go to. The others have none.
            if (item_ == lab->BenchKeys.PickedUp()) return QString::fromUtf8(texts::PickedUp);
            if (item_ == lab->BenchKeys.Target()) return QString::fromUtf8(texts::PourHere);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!canvas_ || !isValid()) return {};
        // Qt wants screen coordinates. An item at (30, 40) on a canvas whose corner is at (100,
        // 200) on the screen reports (130, 240).
        return QRect(canvas_->mapToGlobal(QPoint(item_->Left(), item_->Top())), QSize(item_->Width(), item_->Height()));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.selectable = true;
        const TSolubilityForm* lab = LabOf(canvas_);
        if (lab == nullptr || !isValid()) {
            s.invalid = true;
            return s;
        }
        // The canvas must hold the keyboard's focus as well. While an item is picked up none
        // reports itself focused, and the carried one reports itself selected.
        s.focused = canvas_->hasFocus() && item_ == lab->BenchKeys.Focused() && lab->BenchKeys.PickedUp() == nullptr;
        s.selected = item_ == lab->BenchKeys.PickedUp();
        s.movable = true;
        // An item scrolled out of view stays a child of the list and is marked instead: one at Top
        // 500 on a canvas 400 high is offscreen.
        s.offscreen = !QRect(QPoint(0, 0), canvas_->size()).intersects(
            QRect(item_->Left(), item_->Top(), item_->Width(), item_->Height()));
        return s;
    }

private:
    QPointer<BenchCanvas> canvas_;
    const TControl* item_;
};

class BenchAccessible : public QAccessibleWidget {
public:
    explicit BenchAccessible(BenchCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::List) {}
    ~BenchAccessible() override
    {
        // Qt's cache owns the registered interfaces and deletes them by id, so they must not be
        // deleted through their pointers as well.
        for (const auto& [item, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    BenchCanvas* Canvas() const { return static_cast<BenchCanvas*>(widget()); }

    int childCount() const override { return static_cast<int>(Items(Canvas()).size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<TControl*> items = Items(Canvas());
        // A caller may use an index from before an item left the bench.
        if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
        return For(items[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The caller may pass the interface of something else entirely, which is no child of this
        // list.
        const auto* item = dynamic_cast<const ItemAccessible*>(child);
        if (item == nullptr) return -1;
        const std::vector<TControl*> items = Items(Canvas());
        const auto it = std::find(items.begin(), items.end(), item->Item());
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const TScrollBox* bench = Canvas()->View()->Bench();
        if (bench == nullptr) return nullptr;
        // x and y come in screen coordinates, while ControlAt is asked in the canvas's own.
        const QPoint at = Canvas()->mapFromGlobal(QPoint(x, y));
        const TControl* item = bench->ControlAt(at.x(), at.y());
        return item != nullptr ? For(item) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const TSolubilityForm* lab = LabOf(Canvas());
        if (lab == nullptr) return nullptr;
        // While an item is picked up the target counts as the focus. If there is none, the null
        // result makes ReportBenchFocus name the canvas itself.
        const TControl* item = lab->BenchKeys.PickedUp() != nullptr ? lab->BenchKeys.Target() : lab->BenchKeys.Focused();
        return item != nullptr ? For(item) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return QString::fromUtf8(texts::BenchName);
        if (t == QAccessible::Description) return QString::fromUtf8(texts::KeysHint);
        return QAccessibleWidget::text(t);
    }

    // The interface of an item, made once while the item is on the bench.
    QAccessibleInterface* For(const TControl* item) const
    {
        // Keeps the map from growing as items come and go. It may delete interfaces of items that
        // left, so do not hold on to one across this call.
        Forget();
        const auto it = ids_.find(item);
        if (it != ids_.end()) return QAccessible::accessibleInterface(it->second);
        auto* made = new ItemAccessible(Canvas(), item);
        // From here Qt's cache owns the object; the map keeps the id to find and delete it.
        ids_[item] = QAccessible::registerAccessibleInterface(made);
        return made;
    }

private:
    // Lets the interfaces of items no longer on the bench go.
    void Forget() const
    {
        const std::vector<TControl*> items = Items(Canvas());
        for (auto it = ids_.begin(); it != ids_.end();) {
            if (std::find(items.begin(), items.end(), it->first) != items.end()) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it->second);
            it = ids_.erase(it);
        }
    }

    // Mutable because Qt's lookups are const, yet For adds entries and Forget drops them. The keys
    // are compared and never followed.
    mutable std::map<const TControl*, QAccessible::Id> ids_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // The name is compared as text, so renaming the class needs a change here too. Null lets Qt go
    // on to other factories and base classes.
    if (className == QLatin1String("BenchCanvas") && object != nullptr && object->isWidgetType())
        return new BenchAccessible(static_cast<BenchCanvas*>(object));
    return nullptr;
}

} // namespace

void InstallBenchAccessibility()
{
    // The constructor of BenchCanvas calls this for each canvas; the flag lets the first call
    // alone install the factory.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

void ReportBenchFocus(QWidget* canvas)
{
    // Runs after bench keys, so it leaves early when no assistive tool is listening or the focus
    // is elsewhere.
    if (!QAccessible::isActive() || canvas == nullptr || !canvas->hasFocus()) return;
    auto* bench = dynamic_cast<BenchAccessible*>(QAccessible::queryAccessibleInterface(canvas));
    QAccessibleInterface* item = bench != nullptr ? bench->focusChild() : nullptr;
    if (item == nullptr) {
        QAccessibleEvent event(canvas, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
    // The focus may stay on the same item while its description changes, which a focus event alone
    // does not say.
    QAccessibleEvent named(item, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}
