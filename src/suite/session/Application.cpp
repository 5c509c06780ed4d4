// SPDX-License-Identifier: Apache-2.0
#include "suite/session/Application.h"

#include <QCoreApplication>

TApplication Application;

TApplication::TApplication()
{
    setObjectName(QStringLiteral("Application"));
}

TApplication::~TApplication()
{
    // At process exit the QApplication may already be gone, and deleting a window then crashes:
    // windows a host forgot to release go with the process instead.
    if (QCoreApplication::instance())
        ReleaseComponents();
}

void TApplication::InsertComponent(QObject* component)
{
    if (!component || Owns(component))
        return;
    if (!component->isWidgetType())
        component->setParent(this);
    owned_.append(QPointer<QObject>(component));
}

void TApplication::RemoveComponent(QObject* component)
{
    owned_.removeIf([component](const QPointer<QObject>& p) { return p.isNull() || p == component; });
    // The parent is cleared only while it is still this object, so a component that was given
    // another parent keeps it.
    if (component && !component->isWidgetType() && component->parent() == this)
        component->setParent(nullptr);
}

QList<QObject*> TApplication::Components() const
{
    QList<QObject*> result;
    for (const QPointer<QObject>& p : owned_)
        if (p)
            result.append(p.data());
    return result;
}

bool TApplication::Owns(const QObject* component) const
{
    for (const QPointer<QObject>& p : owned_)
        if (p && p.data() == component)
            return true;
    return false;
}

void TApplication::ReleaseComponents()
{
    // Each entry leaves the list before its object is deleted and the list is tested again on
    // every turn, so a destructor may itself insert or remove components.
    while (!owned_.isEmpty()) {
        QPointer<QObject> last = owned_.takeLast();
        delete last.data();
    }
}
