// TCachedQuery: a direct query with cached updates. Rows appended while it is open are held
// client-side as pending inserts; ApplyUpdates writes them with generated INSERT statements.
// Does not own its connection. One thread.
#pragma once

#include "suite/session/Export.h"

#include "DirectQuery.h"

class ZSUITE_EXPORT TCachedQuery : public TDirectQuery {
    Q_OBJECT
public:
    explicit TCachedQuery(QObject* owner = nullptr) : TDirectQuery(owner) {}

    bool CachedUpdates = true;
};
