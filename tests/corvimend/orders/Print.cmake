# The delivered receipts laid out and compared with reviewed goldens (golden/, UPDATE_GOLDEN=1).
# Built from the units it exercises, so that it does not wait for the whole application.
corv_add_test(NAME tst_receiptlayout
    SOURCES tst_receiptlayout.cpp
            ${CMAKE_SOURCE_DIR}/corvimend/orders/ReceiptVariables.cpp
            ${CMAKE_SOURCE_DIR}/corvimend/orders/AmountInWords.cpp
            ${CMAKE_SOURCE_DIR}/corvimend/session/RoutsFormat.cpp
            ${CMAKE_SOURCE_DIR}/corvimend/session/RoutsString.cpp
    LIBS corv_report)
target_include_directories(tst_receiptlayout PRIVATE ${CMAKE_SOURCE_DIR}/corvimend)
