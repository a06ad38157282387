/*
 * Keeps one shared set of grid hooks and flags, built on first use and handed out by reference, so
 * a hook replaced later takes effect at the next caption or weight lookup.
 */
#include "ClientLayer/ui/GridServices.h"

#include "ClientLayer/ColumnCaptions.h"

TGridServices& GridServices() {
    static TGridServices Services;
    return Services;
}

QString GetColumnCaption(int ColumnID) {
    const auto& Lookup = GridServices().GetColumnCaption;
    return Lookup ? Lookup(ColumnID) : QString();
}

double GetColumnCoefficient(int ColumnID, TGridType GridType) {
    const auto& Lookup = GridServices().GetColumnCoefficient;
    return Lookup ? Lookup(ColumnID, GridType) : 1;
}

void InstallColumnCatalogue() {
    GridServices().GetColumnCaption = ColumnCaptionByID;
    GridServices().GetColumnCoefficient = ColumnCoefficientByID;
}
