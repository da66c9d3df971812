# The delivered receipts laid out and compared with reviewed goldens (golden/, UPDATE_GOLDEN=1).
corv_add_test(NAME tst_receiptlayout SOURCES tst_receiptlayout.cpp LIBS corvimend_app)
