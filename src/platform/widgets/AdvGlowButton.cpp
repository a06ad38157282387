/*
 * Gives the button's appearance its starting colour sets and turns a changed caption or colour set
 * into a repaint request.
 */
#include "platform/widgets/AdvGlowButton.h"

TGlowButtonAppearance::TGlowButtonAppearance() {
    // The platform's own looks: white, a light blue hover, a darker pressed and checked look.
    FNormal = {0xFFFFFF, 0xF7F7F7, 0xF0F0F0, 0xF7F7F7, 0xC0C0C0};
    FHot = {0xFBEDD3, 0xFAE9C6, 0xF7E0AF, 0xFDF5E5, 0xD6B58F};
    FDown = {0xF5D8A7, 0xF7E0AF, 0xF4D29B, 0xF8E2B6, 0xC59A61};
    FChecked = {0xF5D8A7, 0xF7E0AF, 0xF4D29B, 0xF8E2B6, 0xC59A61};
    FDisabled = {0xF2F2F2, 0xF2F2F2, 0xF2F2F2, 0xF2F2F2, 0xD2D2D2};
}

void TGlowButtonAppearance::SetAll(const TGlowColorSet& Value) {
    // Compared before the assignment below, which makes all five sets equal to Value and would
    // hide any difference.
    const bool Differs =
        !(FNormal == Value && FHot == Value && FDown == Value && FChecked == Value && FDisabled == Value);
    FNormal = FHot = FDown = FChecked = FDisabled = Value;
    if (Differs)
        Changed();
}

TAdvCustomGlowButton::TAdvCustomGlowButton(QWidget* Parent) : QWidget(Parent) {
    // update() only schedules a paint, so several colour changes in a row can end in one repaint.
    FAppearance.OnChange = [this] { update(); };
}

void TAdvCustomGlowButton::SetCaption(const QString& Value) {
    if (FCaption == Value)
        return;
    FCaption = Value;
    update();
}
