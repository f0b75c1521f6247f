/*
 * Holds the common behaviour of the edge-mask panels, each tied to one edge of the scene. The
 * constructor only loads the class style sheet and hides the panel; setupForm builds the controls,
 * and it must run before setMaskTool, because postSetupUi (called from setMaskTool) only wires the
 * buttons and handle that already exist. Signals from the MaskTool drive visibility, colour and
 * size, and the buttons write back to the same tool. Mouse events on the size handle arrive
 * through eventFilter and become calls to the virtual resize, which, like updateSize, does nothing
 * here.
 */
#include "ui/maskwidgetbase.h"

#include "view/masktool.h"
#include "view/selectcolorbutton.h"

#include <QBoxLayout>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>

// The panel starts hidden; updateVisibility decides later whether it shows.
MaskWidgetBase::MaskWidgetBase(Qt::Edges edge, QWidget* parent)
    : QWidget(parent)
    , WidgetHelper(this)
    , _edge(edge)
{
    loadThemeQss(QStringLiteral("MaskWidgetBase"));
    hide();
}

MaskWidgetBase::~MaskWidgetBase()
{
    // The event filter on the handle is removed before the widgets are destroyed.
    preReleaseUi();
}

void MaskWidgetBase::setupForm()
{
    // A top or bottom panel lays its controls out in a row; a left or right panel uses a column.
    const bool horizontal = _edge & (Qt::TopEdge | Qt::BottomEdge);
    setAutoFillBackground(true);
    setProperty("horizontal", true);

    // The images come from the class style sheet.
    auto makeButton = [this](const char* name, const QString& tip) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    QPushButton* top = makeButton("topMaskButton", tr("Mask Top"));
    QPushButton* bottom = makeButton("bottomMaskButton", tr("Mask Bottom"));
    QPushButton* left = makeButton("leftMaskButton", tr("Mask Left"));
    QPushButton* right = makeButton("rightMaskButton", tr("Mask Right"));
    QPushButton* close = makeButton("closeButton", tr("Close Mask"));
    for (QPushButton* button : {top, bottom, left, right})
        button->setIconSize(QSize(50, 44));
    close->setIconSize(QSize(32, 32));

    auto* separator = new QFrame(this);
    // The separator's object name and line shape depend on orientation, so the style sheet can
    // style the two kinds apart.
    separator->setObjectName(horizontal ? QStringLiteral("vertSeparator") : QStringLiteral("horSeparator"));
    separator->setFrameShape(horizontal ? QFrame::VLine : QFrame::HLine);

    _colorButton = new SelectColorButton(this);
    _colorButton->setObjectName(horizontal ? QStringLiteral("maskColorButton") : QStringLiteral("maskColorButtonHor"));
    _colorButton->setToolTip(tr("Mask Color"));
    _colorButton->setIconSize(QSize(50, 44));
    _colorButton->setFixedSize(24, 24);

    _sizeHandle = new QWidget(this);
    _sizeHandle->setObjectName(QStringLiteral("sizeHandle"));
    _sizeHandle->setAutoFillBackground(true);
    // The cursor and the fixed 20-pixel thickness follow the drag direction: a vertical split for
    // a top or bottom handle, a horizontal split for a side handle.
    _sizeHandle->setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    if (horizontal)
        _sizeHandle->setFixedHeight(20);
    else
        _sizeHandle->setFixedWidth(20);

    // Along a row, close sits at the far end after a stretch. Along a column, close comes first
    // and the other controls are centred below a stretch.
    auto* controls = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    controls->setSpacing(16);
    if (horizontal) {
        controls->setContentsMargins(24, 4, 9, 4);
        for (QWidget* w : {static_cast<QWidget*>(top), static_cast<QWidget*>(bottom), static_cast<QWidget*>(left),
                 static_cast<QWidget*>(right), static_cast<QWidget*>(separator), static_cast<QWidget*>(_colorButton)})
            controls->addWidget(w);
        controls->addStretch();
        controls->addWidget(close);
    } else {
        controls->setContentsMargins(4, 9, 4, 24);
        controls->addWidget(close);
        controls->addStretch();
        for (QWidget* w : {static_cast<QWidget*>(_colorButton), static_cast<QWidget*>(separator),
                 static_cast<QWidget*>(top), static_cast<QWidget*>(bottom), static_cast<QWidget*>(left),
                 static_cast<QWidget*>(right)})
            controls->addWidget(w, 0, Qt::AlignHCenter);
    }

    auto* outer = new QBoxLayout(horizontal ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // The handle faces the scene. For a bottom panel the outer layout runs top to bottom with the
    // handle first, so the handle is on top, next to the scene. For a top panel the handle comes
    // last, at the bottom.
    const bool handleFirst = _edge & (Qt::BottomEdge | Qt::RightEdge);
    if (handleFirst) {
        outer->addWidget(_sizeHandle);
        outer->addStretch();
        outer->addLayout(controls);
    } else {
        outer->addLayout(controls);
        outer->addStretch();
        outer->addWidget(_sizeHandle);
    }

    // The panel's own edge button only shows where the mask is; it moves nothing.
    QPushButton* own = _edge == Qt::TopEdge ? top : _edge == Qt::BottomEdge ? bottom : _edge == Qt::LeftEdge ? left : right;
    // The panel's own edge button is checked, and its pointer is left null. postSetupUi therefore
    // never connects it, and edgeButton returns nullptr for it; for a left panel,
    // edgeButton(Qt::LeftEdge) is null.
    own->setCheckable(true);
    own->setChecked(true);
    _topButton = own == top ? nullptr : top;
    _bottomButton = own == bottom ? nullptr : bottom;
    _leftButton = own == left ? nullptr : left;
    _rightButton = own == right ? nullptr : right;
    _closeButton = close;
}

void MaskWidgetBase::setMaskTool(MaskTool* maskTool)
{
    // Passing the same tool or null does nothing, so a panel can't be detached from its tool this
    // way.
    if (maskTool == _maskTool || !maskTool)
        return;
    // Every connection from the old tool to this panel is dropped before the new one is connected.
    if (_maskTool)
        _maskTool->disconnect(this);
    _maskTool = maskTool;
    connect(_maskTool, &MaskTool::enabledChanged, this, &MaskWidgetBase::updateVisibility);
    connect(_maskTool, &MaskTool::edgesChanged, this, &MaskWidgetBase::updateVisibility);
    connect(_maskTool, &MaskTool::colorChanged, this, &MaskWidgetBase::updateColor);
    connect(_maskTool, &MaskTool::sizeChanged, this, &MaskWidgetBase::updateSize);
    postSetupUi();
}

void MaskWidgetBase::postSetupUi()
{
    // The swatch and the tool are kept in step both ways: a tool colour change updates the swatch,
    // and a swatch change sets the tool's colour.
    if (_colorButton) {
        _colorButton->setColor(_maskTool->color());
        connect(_maskTool, &MaskTool::colorChanged, this, &MaskWidgetBase::on_maskToolColorChanged);
        connect(_colorButton, &SelectColorButton::colorChanged, this,
            &MaskWidgetBase::on_maskColorButton_colorChanged, Qt::UniqueConnection);
    }
    updateVisibility();
    updateSize();
    // A zero-length timer runs updateColor from the event loop after this call returns, not
    // immediately.
    QTimer::singleShot(0, this, &MaskWidgetBase::updateColor);
    // UniqueConnection keeps a repeated postSetupUi from connecting a click twice. A button
    // pointer that is null (the panel's own edge) is skipped.
    if (_topButton)
        connect(_topButton, &QAbstractButton::clicked, this, &MaskWidgetBase::on_topMaskButtonClicked, Qt::UniqueConnection);
    if (_rightButton)
        connect(_rightButton, &QAbstractButton::clicked, this, &MaskWidgetBase::on_rightMaskButtonClicked, Qt::UniqueConnection);
    if (_bottomButton)
        connect(_bottomButton, &QAbstractButton::clicked, this, &MaskWidgetBase::on_bottomMaskButtonClicked, Qt::UniqueConnection);
    if (_leftButton)
        connect(_leftButton, &QAbstractButton::clicked, this, &MaskWidgetBase::on_leftMaskButtonClicked, Qt::UniqueConnection);
    if (_closeButton)
        connect(_closeButton, &QAbstractButton::clicked, this, &MaskWidgetBase::on_closeButtonClicked, Qt::UniqueConnection);
    if (_sizeHandle)
        _sizeHandle->installEventFilter(this);
}

void MaskWidgetBase::preReleaseUi()
{
    if (_sizeHandle)
        _sizeHandle->removeEventFilter(this);
}

// Returns nullptr for the panel's own edge and for any value that is not one of the four single
// edges.
QAbstractButton* MaskWidgetBase::edgeButton(Qt::Edge edge) const
{
    switch (edge) {
    case Qt::TopEdge: return _topButton;
    case Qt::RightEdge: return _rightButton;
    case Qt::BottomEdge: return _bottomButton;
    case Qt::LeftEdge: return _leftButton;
    }
    return nullptr;
}

void MaskWidgetBase::setSceneSize(const QSize& size)
{
    // An unchanged size is ignored; a new one is laid out through the virtual updateSize.
    if (size == _sceneSize)
        return;
    _sceneSize = size;
    updateSize();
}

double MaskWidgetBase::calculateSizePx(double extent) const
{
    // Without a tool the size is taken as 0, so the result is MaskTool::MinSizePx rounded.
    return calculateSizePx(extent, _maskTool ? _maskTool->size() : 0.0);
}

double MaskWidgetBase::calculateSizePx(double extent, double size)
{
    // Extent 1000 with size 0.25 gives 250, and floor(250.5) is 250. Size 0.2505 gives 250.5, and
    // floor(251.0) is 251, so halves round up.
    return std::floor(std::max(extent * size, MaskTool::MinSizePx) + 0.5);
}

void MaskWidgetBase::updateVisibility()
{
    // edges() is a flag set. With Top|Left enabled, both the top and the left panels show; with
    // the tool disabled or absent, none do.
    setVisible(_maskTool && _maskTool->enabled() && (_maskTool->edges() & _edge));
}

void MaskWidgetBase::updateColor()
{
    if (!_maskTool)
        return;
    const QColor color = _maskTool->color();
    QPalette pal = palette();
    // The panel is filled with the mask colour, and the handle uses the same colour lightened by
    // 10 percent so it stands out.
    pal.setBrush(QPalette::All, backgroundRole(), color);
    setPalette(pal);
    if (_sizeHandle) {
        QPalette handlePal = _sizeHandle->palette();
        handlePal.setBrush(QPalette::All, _sizeHandle->backgroundRole(), color.lighter(110));
        _sizeHandle->setPalette(handlePal);
        _sizeHandle->update();
    }
}

void MaskWidgetBase::on_topMaskButtonClicked()
{
    // setEdges replaces the whole edge set with this single edge, so the mask moves rather than
    // being added to another edge.
    if (_maskTool)
        _maskTool->setEdges(Qt::TopEdge);
}

void MaskWidgetBase::on_rightMaskButtonClicked()
{
    if (_maskTool)
        _maskTool->setEdges(Qt::RightEdge);
}

void MaskWidgetBase::on_bottomMaskButtonClicked()
{
    if (_maskTool)
        _maskTool->setEdges(Qt::BottomEdge);
}

void MaskWidgetBase::on_leftMaskButtonClicked()
{
    if (_maskTool)
        _maskTool->setEdges(Qt::LeftEdge);
}

void MaskWidgetBase::on_closeButtonClicked()
{
    if (_maskTool)
        _maskTool->setEnabled(false);
}

void MaskWidgetBase::on_maskToolColorChanged()
{
    if (_colorButton && _maskTool)
        _colorButton->setColor(_maskTool->color());
}

void MaskWidgetBase::on_maskColorButton_colorChanged()
{
    if (_colorButton && _maskTool)
        _maskTool->setColor(_colorButton->color());
}

bool MaskWidgetBase::eventFilter(QObject* watched, QEvent* event)
{
    // The base result is returned, so the handle's mouse events are observed here but not
    // consumed.
    if (watched == _sizeHandle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            on_sizeHandle_mousePress(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            on_sizeHandle_mouseMove(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            on_sizeHandle_mouseRelease(static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MaskWidgetBase::on_sizeHandle_mousePress(const QMouseEvent* event)
{
    // Only a left-button press starts a drag, and only while a tool is attached.
    if (event->button() != Qt::LeftButton || !_maskTool)
        return;
    _dragging = true;
    // Screen coordinates keep the drag measurable while the panel, and the handle with it, move as
    // the mask resizes.
    _pressPos = event->screenPos();
    _startSize = _maskTool->size();
}

void MaskWidgetBase::on_sizeHandle_mouseMove(const QMouseEvent* event)
{
    if (!_dragging || !_maskTool)
        return;
    // Before the first layout the scene has no size to measure the drag against.
    if (_sceneSize.width() < 1 || _sceneSize.height() < 1)
        return;
    const QPointF pos = event->screenPos();
    // A move that has not left the press point is ignored, so a plain click never resizes.
    if (qFuzzyCompare(pos.x(), _pressPos.x()) && qFuzzyCompare(pos.y(), _pressPos.y()))
        return;
    resize(_startSize, _pressPos, pos);
}

void MaskWidgetBase::on_sizeHandle_mouseRelease(const QMouseEvent*)
{
    // Any button release ends the drag.
    _dragging = false;
}
