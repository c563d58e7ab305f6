/*
 * Holds the fixed list of payout banks and a case-insensitive substring filter over it.
 * payoutBanks builds its list once, on the first call, as a function-local static, and every later
 * call returns that same list. banksMatching walks the list in order, so its results keep the
 * picker's order.
 */
#include "bank_list.h"

const QStringList& payoutBanks()
{
    static const QStringList banks = {
        "Access Bank",
        "Citibank Nigeria",
        "Ecobank Nigeria",
        "Fidelity Bank",
        "First Bank of Nigeria",
        "First City Monument Bank (FCMB)",
        "Globus Bank",
        "Guaranty Trust Bank (GTBank)",
        "Heritage Bank",
        "Keystone Bank",
        "Polaris Bank",
        "Providus Bank",
        "Stanbic IBTC Bank",
        "Standard Chartered Bank Nigeria",
        "Sterling Bank",
        "SunTrust Bank",
        "Titan Trust Bank",
        "Union Bank of Nigeria",
        "United Bank for Africa (UBA)",
        "Unity Bank",
        "Wema Bank",
        "Zenith Bank",
        "Jaiz Bank",
        "TAJ Bank",
        "Lotus Bank",
        "The Alternative Bank",
        "Coronation Merchant Bank",
        "FBNQuest Merchant Bank",
        "FSDH Merchant Bank",
        "Greenwich Merchant Bank",
        "Nova Merchant Bank",
        "Rand Merchant Bank (RMB Nigeria)",
        "Kuda Bank",
        "Opay (OPay Digital Services)",
        "PalmPay",
        "Moniepoint MFB",
        "ALAT by Wema",
        "Sparkle Bank",
        "VFD Microfinance Bank",
        "Rubies MFB",
        "Mint Finex MFB",
        "Dot Microfinance Bank",
        "Mkobo MFB",
        "FairMoney MFB",
        "Eyowo",
        "Carbon",
        "Shepherd Trust MFB",
        "Paga",
    };
    return banks;
}

QStringList banksMatching(const QString& search)
{
    // The search is lowered once, and each bank name is lowered on its pass, so case never
    // matters: "wema" finds "Wema Bank" and "ALAT by Wema". An empty search is contained in every
    // name, so it returns the whole list.
    const QString needle = search.toLower();
    QStringList matching;
    for (const QString& bank : payoutBanks()) {
        if (bank.toLower().contains(needle))
            matching.append(bank);
    }
    return matching;
}
