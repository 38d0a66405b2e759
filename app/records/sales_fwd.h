/*
 * Each name declared here is an incomplete type, enough for pointers, references and function
 * signatures. Code that creates a record, reads its members or needs its size must include the
 * header that defines the class.
 */
#pragma once
// Forward declarations of the sales records, for headers that only name them.

namespace zelmora::sales {

class BusinessUnit;
class Check;
class CheckedKmCode;
class CookingPlace;
class Coupon;
class Discount;
class DraftTap;
class FiscalGroup;
class GiftCertificatePurchase;
class Guest;
class GuestGrade;
class GuestHall;
class GuestTable;
class KcalDetails;
class MeasurementItem;
class Modifier;
class ModifierOption;
class Number;
class Order;
class Organization;
class PaymentMethod;
class Preparation;
class PrinterDevice;
class Product;
class ProductCategory;
class ProductDateTimesObject;
class Reservation;
class ReservationPrepayment;
class Role;
class Serving;
class Shift;
class StaffMember;
class TapKeg;
class Transaction;
class TransactionCategory;
class Translation;

}  // namespace zelmora::sales
