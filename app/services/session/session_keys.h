/*
 * Gives the box's keys one spelling, shared by the code that writes a value and the code that
 * reads it. The constants are plain character pointers; key() turns one into the QString that
 * SessionStore's methods take. The two arrays at the end are meant to be walked in a loop and
 * share no entry, so a new list's hash goes into the one that matches when it must be cleared.
 */
#pragma once
// Keys of `cloudInformationBox` that the session, the terminal flags and the
// device preferences use.

#include <QString>

namespace zelmora::session {

// A key as the store takes it.
inline QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace zelmora::session

namespace zelmora::session::keys {

// The text is the name under which a value is stored on the device. Changing it leaves the old
// value behind under the old name, and readers then find nothing, so a rename needs the stored
// value moved as well.
inline constexpr auto terminalToken = "terminalToken";
inline constexpr auto staffToken = "staffToken";
inline constexpr auto internalApiToken = "internalApiToken";
inline constexpr auto cloudPrefix = "cloudPrefix";
inline constexpr auto staffAvailableCloudPrefixes = "staffAvailableCloudPrefixes";
// Each key is an entry of its own: removing the id leaves the name and the organization in place
// until they are removed too.
inline constexpr auto terminalId = "terminalId";
inline constexpr auto terminalName = "terminalName";
inline constexpr auto terminalOrganization = "terminalOrganization";
inline constexpr auto staffDataForTerminal = "staffDataForTerminal";
inline constexpr auto cloudInformation = "cloudInformation";

// A key read through SessionStore::flag gives false until it is first stored, and throws once it
// holds something other than a flag. A setting that stops being a plain yes or no is therefore
// better given a new key.
inline constexpr auto terminalDisplayMode = "terminalDisplayMode";
// Stored apart from terminalId, so the two can hold different ids.
inline constexpr auto displayModeTerminalId = "displayModeTerminalId";
inline constexpr auto terminalOpenCashDrawer = "terminalOpenCashDrawer";
inline constexpr auto terminalPrintPrecheck = "terminalPrintPrecheck";
inline constexpr auto terminalPrintProductInformationOnFiscalCheck = "terminalPrintProductInformationOnFiscalCheck";
inline constexpr auto terminalPrintElectronicQueueNumberOnFiscalCheck =
    "terminalPrintElectronicQueueNumberOnFiscalCheck";
inline constexpr auto terminalCanGrabOrdersFromAllOrganizations = "terminalCanGrabOrdersFromAllOrganizations";
inline constexpr auto terminalCanEditAvailabilityForAllOrganizations = "terminalCanEditAvailabilityForAllOrganizations";
inline constexpr auto terminalUseTableMode = "terminalUseTableMode";
inline constexpr auto terminalAllowWriteoffsWithoutPhoto = "terminalAllowWriteoffsWithoutPhoto";

inline constexpr auto interfaceLanguage = "interfaceLanguage";
inline constexpr auto beepSoundTechnicalName = "beepSoundTechnicalName";
inline constexpr auto orderNotificationSoundTechnicalName = "orderNotificationSoundTechnicalName";
inline constexpr auto leftPanelWidth = "leftPanelWidth";
// Separate from leftPanelWidth: writing one does not change the other, and a reader that wants a
// fallback between them has to make it itself.
inline constexpr auto leftPanelWidthPortrait = "leftPanelWidthPortrait";
// Where recognition photos are read back (see services/shipments/recognition_storage_settings.h).
inline constexpr auto objectStoragePublicUrl = "objectStoragePublicUrl";
inline constexpr auto recognitionBucketSuffix = "recognitionBucketSuffix";

// Removed by resetHashes, in this order.
inline constexpr const char* resetHashKeys[] = {"organizationsHash",
                                                "cookingPlacesHash",
                                                "productsHash",
                                                "categoriesHash",
                                                "modifiersHash",
                                                "transactionCategoriesHash",
                                                "ingredientsHash",
                                                "preparationsHash",
                                                "discountsHash",
                                                "staffHash",
                                                "measurementItemsHash",
                                                "paymentMethodsHash",
                                                "couponsHash",
                                                "devicesHash",
                                                "businessUnitsHash",
                                                "tapsHash",
                                                "warehousesHash",
                                                "counteragentsHash",
                                                "shipmentCategoriesHash",
                                                "writeoffCategoriesHash",
                                                "hallsHash",
                                                "tablesHash"};
// Hashes of lists kept in `dataBox` that resetHashes leaves; sign-out removes
// them as well, since it empties `dataBox` and a surviving hash would keep the
// list empty after the next sign-in.
inline constexpr const char* dataBoxListHashKeys[] = {"gradesHash", "staffMembersHash", "translationsHash"};

}  // namespace zelmora::session::keys
